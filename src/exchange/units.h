#pragma once

#include <QString>
#include <QStringList>

// Unit names by unit code 1..21; the unit list of the parameters page holds them in this order.
const QStringList &unitNames();
// The name of a unit code, or the empty text for a code outside 1..21.
QString unitName(int code);
