// message_handler.cpp — the queue of one connection and its reading.
#include "live/esignal/message_handler.h"

#include "core/log.h"
#include "core/text_utils.h"
#include "live/esignal/dbc_messages.h"
#include "live/esignal/dbc_payloads.h"
#include "live/esignal/dbc_translate.h"

#include <algorithm>
#include <cstring>

namespace {
// A queue never holds fewer than 2 (it keeps capacity - 1 unread) nor so many
// that a garbled setting could exhaust memory before the first message.
constexpr int kMinQueueCapacity = 2;
// Grow stops doubling here as well; a queue of this size goes through the overrun branch of
// Enqueue.
constexpr int kMaxQueueCapacity = 1000000;
}  // namespace

// The queue starts without stored entries; Enqueue adds them one by one until `capacity_` is
// reached.
TMessageHandler::TMessageHandler(TDbcContext& context, int32_t handle, int capacity, bool grows)
    : context_(context),
      handle_(handle),
      grows_(grows),
      capacity_(std::clamp(capacity, kMinQueueCapacity, kMaxQueueCapacity)),
      buffer_(kDbcTranslationBufferSize) {}

// The thread's callback calls Enqueue on this object, so the thread must be gone before the
// members are.
TMessageHandler::~TMessageHandler() { StopThread(); }

void TMessageHandler::StartThread(TDbcEvent& event, int32_t connection_type, int cpu_sharing, int cpu_sleep) {
    // A second call while a thread exists changes nothing, not even the pacing.
    if (thread_) return;
    thread_ = std::make_unique<TDBCMessages>(
        context_, handle_, event, connection_type,
        [this](int32_t type, int32_t, const uint8_t* payload, int32_t length, const char* text,
               int32_t text_length) { Enqueue(type, payload, length, text, text_length); },
        TDBCMessages::Pacing{cpu_sharing, cpu_sleep});
    thread_->Start();
}

void TMessageHandler::StopThread() {
    if (thread_) {
        // The writer is stopped before the indexes are touched; otherwise it could queue a message
        // after the reset. Unread messages are discarded, while `enqueued_` keeps its total.
        thread_->Stop();
        thread_.reset();
    }
    std::lock_guard lock(lock_);
    pending_ = 0;
    read_ = write_;
}

void TMessageHandler::ClearSegmentBlock() { std::memset(segments_, 0, sizeof segments_); }

int TMessageHandler::Pending() const {
    std::lock_guard lock(lock_);
    return pending_;
}

uint64_t TMessageHandler::EnqueuedTotal() const {
    std::lock_guard lock(lock_);
    return enqueued_;
}

int TMessageHandler::Capacity() const {
    std::lock_guard lock(lock_);
    return capacity_;
}

// Doubles the capacity, keeping the unread entries in reading order from 0.
void TMessageHandler::Grow() {
    std::vector<Entry> kept;
    kept.reserve(static_cast<std::size_t>(capacity_) * 2);
    const std::size_t stored = entries_.size();
    // The caller holds `lock_`, which must not be taken again here. With capacity 4, `read_` 2 and
    // 3 unread, the slots 2, 3, 0 move to 0, 1, 2; then the capacity is 8, `read_` 0 and `write_`
    // 3.
    for (int i = 0; i < pending_; ++i)
        kept.push_back(std::move(entries_[(static_cast<std::size_t>(read_) + i) % stored]));
    entries_ = std::move(kept);
    capacity_ = std::min(capacity_ * 2, kMaxQueueCapacity);
    read_ = 0;
    write_ = pending_;
}

void TMessageHandler::Enqueue(int32_t type, const uint8_t* payload, int32_t length, const char* text,
                              int32_t text_length) {
    // Such a message is still queued and counted; the reader passes over it by its zero length.
    if (length < 0 || (!payload && length > 0)) length = 0;
    std::string overrun;
    {
        std::lock_guard lock(lock_);
        // One slot stays free: with capacity 4 and 3 unread, the next message makes the queue grow
        // first.
        if (grows_ && pending_ == capacity_ - 1 && capacity_ < kMaxQueueCapacity) Grow();
        // Storage is added when the writer stands just behind the last stored entry; once there
        // are `capacity_` entries, the slots are reused in a ring.
        if (static_cast<int>(entries_.size()) < capacity_ && write_ == static_cast<int>(entries_.size()))
            entries_.emplace_back();
        Entry& e = entries_[static_cast<std::size_t>(write_)];
        e.type = type;
        e.length = length;
        // 33 characters and the closing zero fill the 34 bytes of the symbol.
        const auto n = static_cast<std::size_t>(std::clamp(text_length, 0, 33));
        if (text && n) std::memcpy(e.symbol, text, n);
        e.symbol[text ? n : 0] = '\0';
        e.payload.assign(payload, payload + length);
        Advance(write_);
        ++pending_;
        ++enqueued_;
        // The message just stored filled the ring, so the oldest one goes. With capacity 4,
        // `read_` 0 and 3 unread, a fourth is written to slot 3, `write_` wraps to 0, "*Overrun*
        // 0" is noted and `read_` becomes 1, leaving 3 unread.
        if (write_ == read_ && pending_ == capacity_) {
            overrun = "*Overrun* " + std::to_string(write_);
            Advance(read_);
            --pending_;
        }
    }
    // Posted after the block has released the queue lock, so the reader isn't held up by the
    // notice.
    if (!overrun.empty()) context_.Post({TDbcNotice::kLine, kLogDebug, overrun});
}

void TMessageHandler::GetNextPriceRecord(TPriceRecord& record) {
    record = TPriceRecord{};
    // The default kind 0 means an empty queue and would end the loop before it began.
    record.kind = kPriceNothingYet;
    bool clean = true;
    while (record.kind == kPriceNothingYet) {
        int32_t type = 0;
        std::size_t length = 0;
        {
            std::lock_guard lock(lock_);
            if (pending_ == 0) {
                record.kind = kPriceNothingLeft;
                break;
            }
            Entry& e = entries_[static_cast<std::size_t>(read_)];
            type = e.type;
            length = static_cast<std::size_t>(e.length);
            if (length > 0) {
                // Each message starts from a clean record: nothing of a
                // message that gave none leaks into the next.
                if (!clean) {
                    record = TPriceRecord{};
                    record.kind = kPriceNothingYet;
                }
                clean = false;
                // Copies 32 of the up to 33 queued characters; the last byte of the fresh record
                // stays zero and closes the text.
                std::memcpy(record.symbol, e.symbol, kPriceSymbolSize);
                // The translators read no further than the payload's length.
                if (buffer_.size() < length) buffer_.resize(length);
                std::memcpy(buffer_.data(), e.payload.data(), length);
            }
            // Taken: the reader moves on under the same lock, so the writer
            // can never drop or reuse this entry while it is translated.
            Advance(read_);
            --pending_;
        }
        if (length == 0) continue;
        try {
            // Runs without the lock on the copied bytes, so the message thread can go on queuing
            // meanwhile.
            TranslateMessage(*this, type, buffer_.data(), length, record);
        } catch (const TDbcTranslateError& e) {
            context_.Log(kLogDebug, e.what());
            // The translator may have set a kind before it raised; setting it back makes the loop
            // go on to the next message.
            record.kind = kPriceNothingYet;
        } catch (const std::exception& e) {
            context_.Log(kLogError, std::string("GetNPR: ") + e.what());
            record.kind = kPriceNothingYet;
        }
    }
}

double TMessageHandler::DateOf(int year, int month, int day) {
    if (year != date_cache_.year || month != date_cache_.month || day != date_cache_.day) {
        date_cache_.serial = EncodeDate(year, month, day);   // raises for no date: nothing is cached
        date_cache_.year = year;
        date_cache_.month = month;
        date_cache_.day = day;
    }
    return date_cache_.serial;
}
