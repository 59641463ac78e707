// SPDX-License-Identifier: GPL-3.0-or-later
// The events of `vellor serve` for its server-sent event streams: one
// writer (the clock thread) publishes, every open stream reads what is new
// since its last event. Only the latest events are kept: a stream that falls
// more than that behind starts again at the newest (a page only ever needs
// the last snapshot).
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace web {

struct Event {
  std::uint64_t id = 0;  // 1, 2, 3, ... in the order published
  std::string name;      // the SSE event name: "now", "aos", "los"
  std::string data;      // one line of JSON
};

struct EventHub {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Event> recent;  // the newest last
  std::uint64_t lastId = 0;
  bool closed = false;  // the server is ending: streams say goodbye and end
};

constexpr std::size_t kEventsKept = 64;

void publish(EventHub& hub, std::string name, std::string data);
void closeHub(EventHub& hub);

struct EventsSince {
  std::vector<Event> events;  // after the id asked for, oldest first
  bool closed = false;
};

// The events after `afterId`, waiting up to `wait` for one when there is none yet.
EventsSince eventsAfter(EventHub& hub, std::uint64_t afterId, std::chrono::milliseconds wait);

// One event as the text/event-stream format writes it ("id:", "event:", "data:", blank line).
std::string formatEvent(const Event& e);

}  // namespace web
