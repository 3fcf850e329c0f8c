#pragma once

#include "model/KVValueRange.h"

#include <QValidator>

#include <optional>

/// Guards a whole-number field while the user types: only the digits 0 to 9 pass, and only while the
/// number they make lies within `minimum` and `maximum`. Signs, spaces, separators and decimal points
/// are refused, and so is everything while either bound is unset. An empty field is accepted, so the
/// user can clear it; a lower bound of 1 makes a leading zero impossible to type. Never answers
/// Intermediate, so the field's end-of-editing signal always fires.
class KVNumberFormatter : public QValidator
{
    Q_OBJECT
public:
    explicit KVNumberFormatter(QObject *parent = nullptr);
    KVNumberFormatter(qint64 minimum, qint64 maximum, QObject *parent = nullptr);
    /// Bounded by a setting's range.
    explicit KVNumberFormatter(KVValueRange range, QObject *parent = nullptr)
        : KVNumberFormatter(range.minimum, range.maximum, parent)
    { }

    std::optional<qint64> minimum() const { return m_minimum; }
    std::optional<qint64> maximum() const { return m_maximum; }
    void setMinimum(std::optional<qint64> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<qint64> maximum) { m_maximum = maximum; }

    /// Whether `text` may stand in the field.
    bool isPartialStringValid(const QString &text) const;
    /// The number a field's text stands for: its digits read as a whole number ("0005" is 5); none
    /// for an empty text, any other character, or a number too large to hold.
    static std::optional<qint64> numberFromString(const QString &text);

    State validate(QString &input, int &pos) const override;

private:
    std::optional<qint64> m_minimum;
    std::optional<qint64> m_maximum;
};
