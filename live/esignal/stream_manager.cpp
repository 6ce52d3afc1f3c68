// stream_manager.cpp — named streams of keyed bar packets.
#include "live/esignal/stream_manager.h"

#include <algorithm>

// Gathers bar packets under named streams and hands them out in key order. Packets are appended as
// they come and sorted by First, so a reading calls First, then Next until it gives null. Each
// packet is held by its own pointer and stays in place while others are added or sorted, until its
// stream is deleted.
TPacketStream& TSymbolStream::Add(std::string key) {
    packets_.push_back(std::make_unique<TPacketStream>());
    packets_.back()->key = std::move(key);
    return *packets_.back();
}

TPacketStream* TSymbolStream::First() {
    // Keys compare as text; equal keys keep their order.
    std::stable_sort(packets_.begin(), packets_.end(),
                     [](const auto& a, const auto& b) { return a->key < b->key; });
    position_ = 0;
    return packets_.empty() ? nullptr : packets_.front().get();
}

TPacketStream* TSymbolStream::Next() {
    if (position_ + 1 >= packets_.size()) {
        // Parked at the end, so further calls give null too.
        position_ = packets_.size();
        return nullptr;
    }
    return packets_[++position_].get();
}

TPacketStream& TStreamManager::NewPacketStream(std::string_view name, std::string key) {
    TSymbolStream* stream = FindStream(name);
    if (!stream) {
        streams_.push_back(std::make_unique<TSymbolStream>(std::string(name)));
        stream = streams_.back().get();
    }
    return stream->Add(std::move(key));
}

TSymbolStream* TStreamManager::FindStream(std::string_view name) {
    for (const auto& s : streams_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void TStreamManager::DeleteStream(std::string_view name) {
    std::erase_if(streams_, [&](const auto& s) { return s->Name() == name; });
}
