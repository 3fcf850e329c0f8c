#pragma once

#include <QValidator>

/// Guards a free-text field while the user types: a text longer than `maxLength` UTF-16 units, or one
/// holding a refused character, is refused as a whole (the field keeps its previous text, and the
/// field beeps). Every complete text is otherwise accepted as it is. Never answers Intermediate, so
/// the field's end-of-editing signal always fires.
class KVTextFormatter : public QValidator
{
    Q_OBJECT
public:
    static constexpr int defaultMaxLength = 230;

    explicit KVTextFormatter(QObject *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }

    /// Characters that may never be typed or pasted (a file name's "/" and NUL); none at creation.
    QString refusedCharacters() const { return m_refusedCharacters; }
    void setRefusedCharacters(const QString &characters) { m_refusedCharacters = characters; }

    /// Whether `text` may stand in the field.
    bool isPartialStringValid(const QString &text) const;
    /// The text shown for a value: the value itself when it is a string, else none.
    static QString stringForObjectValue(const QVariant &value);

    State validate(QString &input, int &pos) const override;

private:
    int m_maxLength = defaultMaxLength;
    QString m_refusedCharacters;
};
