// The input events waiting for a program's standard input: 8-byte records behind each other,
// at most kEventQueueBytes of them. A program that does not read never makes the terminal
// wait: what its pipe does not take stays here, and when the queue is full the least useful
// records go first.
#pragma once
#include <cstddef>
#include <cstdint>

struct EventRecord {
    uint8_t type;
    uint8_t modifiers;
    uint16_t code;
    int16_t x;
    int16_t y;
};

constexpr size_t kEventQueueBytes = size_t{64} << 10;

// The record as the program reads it: type, modifiers, code, x, y, little-endian.
void EncodeEvent(const EventRecord& event, uint8_t* out);

// Queues event behind the others. On a full queue, first only the newest pointer move and the
// newest frame-presented event are kept, then the oldest records are dropped; the record
// partly written already always stays, so the program never loses step.
void QueueEvent(const EventRecord& event);

// Writes as much as the program's standard input takes now, without waiting. When the pipe
// is gone (the program closed its input or ended) everything queued is dropped.
void SendQueuedEvents();

// Bytes waiting, the rest of a record partly written included.
size_t QueuedEventBytes();

// Drops every whole record not yet begun; the rest of one partly written stays, to be sent.
void DiscardQueuedEvents();

// Drops everything: a new command starts with an empty queue.
void ResetEventQueue();
