#pragma once

#include <QWidget>

class KVPresetPopUpButton;
class QCheckBox;
class QLabel;

/// The editor's left pane: the preset pop-up under its heading, then the six switches of the
/// watermarks and the five settings, grouped under two labels. It holds the controls only; the
/// editor answers them (clicks only, so that showing a state never acts). Main thread.
class KVEditorSidebar : public QWidget
{
    Q_OBJECT
public:
    /// The width of the shown sidebar.
    static constexpr int shownWidth = 174;

    explicit KVEditorSidebar(QWidget *parent = nullptr);

    QLabel *lblBulkSettings() const { return m_lblBulkSettings; }
    KVPresetPopUpButton *popUpBtnPresets() const { return m_popUpBtnPresets; }
    QCheckBox *checkBoxWatermark() const { return m_checkBoxWatermark; }
    QCheckBox *checkBoxResize() const { return m_checkBoxResize; }
    QCheckBox *checkBoxOptimize() const { return m_checkBoxOptimize; }
    QCheckBox *checkBoxFormat() const { return m_checkBoxFormat; }
    QCheckBox *checkBoxExif() const { return m_checkBoxExif; }
    QCheckBox *checkBoxRename() const { return m_checkBoxRename; }
    QLabel *lblPostProcessing() const { return m_lblPostProcessing; }
    QLabel *lblExport() const { return m_lblExport; }

    static QColor backgroundColor() { return QColor(30, 30, 30); }

private:
    QCheckBox *makeSwitch(const QString &objectName, const char *titleKey);
    QLabel *makeGroupLabel(const QString &objectName, const char *titleKey);

    QLabel *m_lblBulkSettings;
    KVPresetPopUpButton *m_popUpBtnPresets;
    QCheckBox *m_checkBoxWatermark;
    QLabel *m_lblPostProcessing;
    QCheckBox *m_checkBoxResize;
    QCheckBox *m_checkBoxOptimize;
    QLabel *m_lblExport;
    QCheckBox *m_checkBoxFormat;
    QCheckBox *m_checkBoxExif;
    QCheckBox *m_checkBoxRename;
};
