/*
 * Cleans device text for display: two indices close in on the first and last non-control
 * characters, meeting when there is none, and cleanOutsideText handles what lies between.
 */
#include "SensorStore/RadioText.hpp"

#include "Support/OutsideText.hpp"

QString radioText(const QString& text) {
    const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && control(text[from])) ++from;
    while (to > from && control(text[to - 1])) --to;
    return cleanOutsideText(QStringView(text).mid(from, to - from));
}

QString radioText(const QByteArray& bytes) { return radioText(QString::fromUtf8(bytes)); }
