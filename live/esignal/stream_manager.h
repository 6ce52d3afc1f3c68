// stream_manager.h — the bar packets of bar and history answers between
// their arrival and their reading: one named symbol stream per request
// ("<symbol><request id>"), holding one packet stream per message under the
// packet's key text. Read in key order: First sorts the keys.
// Main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One bar as a bar or history answer delivers it.
struct TBarStreamRecord {
    double time = 0;   // days since 30 December 1899
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    double spare[2] = {0, 0};
};

// The bars of one packet.
struct TPacketStream {
    std::string key;   // "%.8d" of the packet's key
    std::vector<TBarStreamRecord> records;
};

class TSymbolStream {
public:
    explicit TSymbolStream(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    TPacketStream& Add(std::string key);
    int Count() const { return static_cast<int>(packets_.size()); }
    // The first packet in key order (sorting the keys), then the following
    // ones; null past the end.
    TPacketStream* First();
    TPacketStream* Next();

private:
    std::string name_;
    std::vector<std::unique_ptr<TPacketStream>> packets_;
    std::size_t position_ = 0;
};

class TStreamManager {
public:
    // Finds or adds the named stream and adds a packet under the key.
    TPacketStream& NewPacketStream(std::string_view name, std::string key);
    TSymbolStream* FindStream(std::string_view name);
    void DeleteStream(std::string_view name);
    int Count() const { return static_cast<int>(streams_.size()); }

private:
    std::vector<std::unique_ptr<TSymbolStream>> streams_;
};
