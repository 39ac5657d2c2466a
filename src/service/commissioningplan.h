#pragma once

#include "deviceprofile.h"
#include "frames.h"

#include <QList>
#include <QString>

#include <optional>

// One unit of a commissioning plan.
struct PlanRow
{
    int number = 0; // 1 for the first unit; the header is no row
    int address = 0;
    std::optional<int> serial; // nothing: the unit keeps its own
    std::optional<int> year;   // four digits
    // Without identity and address, which the row itself decides.
    std::optional<DeviceProfile> profile;
};

struct CommissioningPlan
{
    QString path;
    QList<PlanRow> rows;
};

struct PlanParse
{
    std::optional<CommissioningPlan> plan;
    QString error; // names the row and the column
};

struct PlanLimits
{
    int highestAddress = kLastDeviceAddress; // kLastModbusSlave where Modbus may be in force
    // For the rows that name none; its path, for what is said of it.
    std::optional<DeviceProfile> defaultProfile;
    QString defaultProfilePath;
};

// The plan file: CSV, UTF-8, header `address,serial,year,profile`; a profile named relative to
// the plan. Every profile is read here, so that a bad one stops the run before anything is sent.
PlanParse readPlan(const QString &path, const PlanLimits &limits);

struct PlanTemplate
{
    int firstAddress = 2;
    int lastAddress = 31;
    std::optional<int> firstSerial;
    std::optional<int> year;

    bool operator==(const PlanTemplate &) const = default;
};

// The common plan: one row a consecutive address, factory numbers counting up.
QString planCsv(const PlanTemplate &plan);
