/*
 * Maps a transaction's line outcome to the operator's text, with the empty text for a good reply.
 */
#include "transactionresult.h"

#include "exchangetexts.h"

QString lineFailureText(const TransactionResult &result)
{
    switch (result.outcome) {
    case LineOutcome::Good:
        return {};
    case LineOutcome::ChecksumError:
        return ExchangeTexts::checksumError();
    case LineOutcome::ModbusException:
        return ExchangeTexts::modbusException(result.exceptionCode);
    case LineOutcome::ShortReply:
        return ExchangeTexts::shortReply();
    case LineOutcome::ForeignReply:
        return ExchangeTexts::otherDevice(result.foreignAddress);
    case LineOutcome::NoReply:
        // NoReply falls through to the final return, which also covers any other value.
        break;
    }
    return ExchangeTexts::noReply();
}
