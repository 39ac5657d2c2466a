#pragma once

#include "listenevents.h"

#include <QDateTime>
#include <QString>

// One exchange heard, as pultimo-cli lists it and the window summarises it: who was asked what,
// what came back, how soon, and how it ended.
struct HeardRow
{
    QDateTime time; // when the request began
    int address = 0;
    bool modbus = false;
    QString asked;    // the command and its parameter ("GetVal 2"), or the request in hex
    QString answered; // the value read, else the reply in hex; empty without a reply
    qint64 roundTripUs = 0;
    QString outcome; // outcomeName's words

    // "2026-12-17T08:30:00.125+01:00  1  KS  GetVal 1  230.5  12.3 ms  good"
    QString text() const;
    QString csv() const;
    static QString csvHeader();
};

// The request's unit: over Modbus the slave, natively the address.
int heardAddress(const HeardExchange &heard);
HeardRow heardRow(const HeardExchange &heard, const QDateTime &time);
