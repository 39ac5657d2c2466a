#pragma once

#include "digit.h"
#include "readingspage.h"

#include <QFrame>
#include <QString>

#include <algorithm>

// A row as text: each position's character, followed by "." when its point is lit.
inline QString readingText(const ReadingFace &face)
{
    QString text = face.sign;
    for (int i = 0; i < kReadingPositions; ++i) {
        text += face.digits[i];
        if (face.points[i])
            text += u'.';
    }
    return text;
}

// What row `param` of the page shows, read off its panel's digits from left to right, with the
// points that are actually lit.
inline QString rowText(const ReadingsPage &page, int param)
{
    const auto *panel = page.findChild<QFrame *>(QStringLiteral("Panel%1").arg(param));
    QList<TDigit *> digits = panel->findChildren<TDigit *>();
    std::sort(digits.begin(), digits.end(),
              [](const TDigit *a, const TDigit *b) { return a->x() < b->x(); });
    QString text;
    for (const TDigit *digit : digits) {
        text += digit->Value();
        if (hasBar(digit->Bars(), TBar::brPoint))
            text += u'.';
    }
    return text;
}

inline const QString kBlankRow = QStringLiteral("     ");
