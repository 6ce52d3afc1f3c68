// message_handler.h — one connection's queue of raw messages between its
// message thread, which writes, and the main thread, which takes them out
// translated into price records.
//
// Every change of the indexes and counts, on either side, happens under the
// one queue lock. A live queue keeps at most capacity - 1 unread messages:
// when the writer catches up with the reader the oldest unread message is
// dropped with the debug line "*Overrun* <write index>", since a newer quote
// supersedes it. A growing queue (the history connection's) never drops: it
// doubles instead, so a history answer always arrives whole.
#pragma once
#include "live/esignal/dbc_context.h"
#include "live/esignal/price_record.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDBCMessages;

class TMessageHandler {
public:
    // Capacities below 2 count as 2 (a queue of 1 could hold nothing).
    TMessageHandler(TDbcContext& context, int32_t handle, int capacity, bool grows);
    ~TMessageHandler();
    TMessageHandler(const TMessageHandler&) = delete;
    TMessageHandler& operator=(const TMessageHandler&) = delete;

    // The writer's side: queues one message (the text is cut to its first 33
    // characters, the symbol).
    void Enqueue(int32_t type, const uint8_t* payload, int32_t length, const char* text, int32_t text_length);

    // The main thread's side: the record of the next message that gives one
    // (kind 0 when the queue is empty). Messages of other types, empty
    // payloads and messages the translators refuse are passed over.
    void GetNextPriceRecord(TPriceRecord& record);

    // Starts the message thread waiting on `event`; stops and joins it.
    void StartThread(TDbcEvent& event, int32_t connection_type, int cpu_sharing, int cpu_sleep);
    void StopThread();
    bool ThreadRunning() const { return thread_ != nullptr; }

    int Pending() const;
    int Capacity() const;
    // Messages queued since creation.
    uint64_t EnqueuedTotal() const;

    TDbcContext& Context() { return context_; }
    int32_t Handle() const { return handle_; }
    // The key of the packet stream being written; cleared when a request ends.
    std::string& StreamKey() { return stream_key_; }
    // The segment block of the last tick answer.
    uint8_t* SegmentBlock() { return segments_; }
    void ClearSegmentBlock();
    // The serial date of a day; the day of the last call is kept, as live
    // updates come day after day. Raises for a day that is no date.
    double DateOf(int year, int month, int day);
    // The snapshot walker's record, made on first use (0: none yet).
    int32_t& SnapshotRecord() { return lrt_record_; }

private:
    struct Entry {
        int32_t type = 0;
        int32_t length = 0;
        char symbol[34] = {};
        std::vector<uint8_t> payload;
    };
    void Advance(int& index) const { index = (index + 1) % capacity_; }
    void Grow();

    TDbcContext& context_;
    int32_t handle_;
    bool grows_;
    mutable std::mutex lock_;
    std::vector<Entry> entries_;   // the stored entries; never more than capacity_
    int capacity_;
    int write_ = 0, read_ = 0, pending_ = 0;
    uint64_t enqueued_ = 0;

    std::vector<uint8_t> buffer_;  // the translation buffer, never below 328 bytes
    std::string stream_key_;
    uint8_t segments_[256] = {};
    int32_t lrt_record_ = 0;
    struct {
        int year = 0, month = 0, day = 0;
        double serial = 0;
    } date_cache_;
    std::unique_ptr<TDBCMessages> thread_;
};
