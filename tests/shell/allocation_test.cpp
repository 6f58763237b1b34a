// After start-up the logic works on the App's fixed members only: a counting operator new
// sees no allocation while keys go through the handlers, the navigation and the hot keys.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "codeplug/default_image.h"
#include "support/pager_app.h"
#include "support/test_app.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// The nothrow forms too (std::stable_sort takes its buffer with them), so that every block
// that the replaced operator delete frees came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Allocations while the keys are handed to the current FieldHandler, one after the other.
long allocationsWhilePressing(TestApp& t, std::initializer_list<Key> keys) {
    const long before = gAllocations.load();
    for (Key k : keys) t->focus.handler(*t, k);
    return gAllocations.load() - before;
}

TEST(NoAllocation, TheCounterSeesAnAllocation) {
    const long before = gAllocations.load();
    int* volatile p = new int(1);  // volatile: the pair may not be optimised away
    delete p;
    EXPECT_EQ(gAllocations.load() - before, 1);
}

TEST(NoAllocation, MapScreensNavigationPanelsAndScreenSwitches) {
    TestApp t;
    t.start();
    const Key ins = kKeyIns, del = kKeyDel;
    const Key two = asciiKey('2'), plus = asciiKey('+'), minus = asciiKey('-');
    EXPECT_EQ(allocationsWhilePressing(
                  t,
                  {
                      ins,        del,      kKeyRight, two,      two,    ins,        del,       kKeySpace,
                      kKeyDown,   ins,      kKeyDown,  plus,     minus,  kKeyDown,   ins,       del,
                      kKeyRight,  kKeyLeft, kKeyUp,    kKeyUp,   kKeyUp, kKeyUp,     kKeyEnter, kKeyEsc,
                      kKeyCtrlF2, kKeyDown, kKeyDown,  kKeyDown, ins,    kKeyCtrlF3, kKeyUp,    kKeyCtrlF1,
                  }),
              0);
    EXPECT_NE(t->working, defaultImage()) << "the keys edited the image";
}

TEST(NoAllocation, HotKeysOfEveryScreen) {
    TestApp t;
    t.start();
    EXPECT_EQ(allocationsWhilePressing(t, {kKeyCtrlF6, kKeyAltZ, kKeyCtrlF7, kKeyAltF1, kKeyCtrlF8, kKeyAltF2,
                                           kKeyAltF3, kKeyCtrlF3, kKeyCtrlF2, kKeyCtrlF1}),
              0);
}

TEST(NoAllocation, PagerReadsAndWritesWithTheFailureBox) {
    PagerApp t;
    t.speaker.tones.reserve(64);  // the recorder's own list
    t.start();
    EXPECT_EQ(allocationsWhilePressing(t, {kKeyF4, kKeyRight, kKeyF2, kKeyF3}), 0);
    t.pager().setFault(PagerFault::noRetain);
    EXPECT_EQ(allocationsWhilePressing(t, {kKeyF2, asciiKey('r'), asciiKey('c'), kKeyF4}), 0);
}

}  // namespace
