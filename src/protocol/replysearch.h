#pragma once

#include "replyorigin.h"

#include <cstdint>
#include <span>

// A frame among the received bytes.
struct FrameSpan
{
    int offset = -1; // -1: none
    int length = 0;

    bool found() const { return offset >= 0; }
};

// What a request's answer is looked for with.
struct ExpectedReply
{
    ReplyOrigin origin;
    int length = 0;                   // of the answer; a Modbus exception reply is shorter
    std::span<const uint8_t> request; // the frame as it went on the line
    // The adapter is known to echo requests: a request that reads as its own answer (a Modbus
    // single-register write) is then taken for the echo the first time it comes back.
    bool echoKnown = false;
};

// Looks for the answer within the bytes received since the request went out, rather than taking
// their first bytes for it: in front of it may be the adapter's echo of the request, noise a
// driver left on the bus, or a frame from another unit.
struct ReplySearch
{
    FrameSpan reply;      // the answer with a good CRC (over Modbus an exception reply too)
    FrameSpan spoiled;    // the first place the answer's start was seen, whole, with a failing CRC
    FrameSpan foreign;    // the last frame with a good CRC from another unit or of another function
    bool waiting = false; // what came last may still become the answer
    bool echoed = false;  // the request came back (and was skipped)

    static ReplySearch in(std::span<const uint8_t> received, const ExpectedReply &expected);

    // The reply, the spoiled answer or the foreign frame, in this order of preference.
    FrameSpan best() const;
    // Whether more bytes cannot change what was found.
    bool settled() const { return reply.found() || (spoiled.found() && !waiting); }
};
