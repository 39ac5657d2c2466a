#pragma once

#include "windowfixture.h"

#include "digit.h"
#include "exchangedata.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QTest>

#include <bit>

// Generous bounds: the tool looks for the port about once a second, the machine is shared.
inline constexpr int kNoticedWithinMs = 5000;
inline constexpr int kResumedWithinMs = 3000;

// Lit segments on the readings page, all three rows together.
inline int litSegments(const WindowFixture &fixture)
{
    int lit = 0;
    for (int param = 1; param <= kParameterCount; ++param) {
        const auto *panel = fixture.find<QFrame>(qPrintable(QStringLiteral("Panel%1").arg(param)));
        for (const TDigit *digit : panel->findChildren<TDigit *>())
            lit += std::popcount(unsigned(digit->Bars()));
    }
    return lit;
}

// The window polling parameters 1 and 3 of the simulator.
inline void startReadings(WindowFixture &fixture)
{
    fixture.click("ToolButton1");
    fixture.find<QCheckBox>("CheckBox3")->setChecked(true);
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("100"));
    fixture.click("BitBtn1");
    QTRY_VERIFY_WITH_TIMEOUT(litSegments(fixture) > 0, kNoticedWithinMs);
    QCOMPARE(fixture.window->exchangeData().exchangeState, ExchangeState::Polling);
}
