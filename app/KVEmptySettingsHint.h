#pragma once

#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QTextEdit;

/// What the options area shows while no watermark and no setting is switched on: a title and a
/// line that points at the list of switches, with the sidebar's icon set inline in the text.
///
/// The line comes from "emptySettings.hint", where "<img>" marks the icon's place. Main thread.
class KVEmptySettingsHint : public QWidget
{
    Q_OBJECT
public:
    explicit KVEmptySettingsHint(QWidget *parent = nullptr);

    QLabel *lblEmptySettings() const { return m_title; }
    QTextEdit *textViewEmptyHint() const { return m_body; }

    /// The text before and after the icon: the two pieces around the one "<img>" marker, or, for a
    /// text without exactly one marker, a fixed English sentence.
    static QPair<QString, QString> hintPieces(const QString &hint);

    static QColor textColor() { return QColor(80, 80, 80); }
    static QColor backgroundColor() { return QColor(30, 30, 30); }

private:
    void fillBody();

    QLabel *m_title;
    QTextEdit *m_body;
};
