#pragma once

#include "enginefixture.h"
#include "exchangeview.h"
#include "simulator.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The engine with the reply interpreter against the simulated device, at the device's address.
struct SimulatedLine
{
    explicit SimulatedLine(uint8_t protocol, const DeviceState &state = {})
    {
        if (!simulator.start())
            qFatal("simulator: %s", qPrintable(simulator.errorString()));
        simulator.setState(state);
        simulator.setProtocol(protocol);
        simulator.setClock([] { return qint64(0); });
        line = std::make_unique<EngineFixture>(simulator.portPath());
        line->engine->setProtocolMode(protocol);
        line->engine->setAddress(state.address);
        line->engine->showReplies(ExchangeViews{line->view, line->view, pages, pages});
        done = std::make_unique<QSignalSpy>(line->engine.get(), &ExchangeEngine::transactionDone);
    }

    ExchangeEngine &engine() { return *line->engine; }

    // Long enough for a reply time-out and its handling on a busy machine.
    static constexpr int kSettleMs = 3000;

    // Waits for the next transaction's result.
    TransactionResult next()
    {
        const qsizetype seen = taken++;
        if (!QTest::qWaitFor([&] { return done->count() > seen; }, kSettleMs))
            qFatal("no transaction ended");
        return done->at(seen).at(0).value<TransactionResult>();
    }

    TransactionResult ask(TListComand command, const std::vector<uint8_t> &pushed = {})
    {
        engine().request(command, pushed);
        return next();
    }

    IndicatorSimulator simulator;
    UnseenPages pages;
    std::unique_ptr<EngineFixture> line;
    std::unique_ptr<QSignalSpy> done;
    qsizetype taken = 0;
};
