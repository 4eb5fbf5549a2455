// Listener order, replacement and changes made while an event is notified.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofEvents.h"

namespace {
// Records which listeners an ofEvent calls, and in what order, as names in this one shared vector.
// The listeners append to it, and `fire` empties it, notifies once and returns a copy, so a result
// holds the calls of a single notification. The tests add or remove listeners between fires and
// compare the names.
std::vector<std::string> calls;

struct Recorder {
    std::string name;
    void onEvent(ofEventArgs&) { calls.push_back(name); }
    void onPlain() { calls.push_back(name + "()"); }
};

void freeListener(ofEventArgs&) { calls.push_back("free"); }

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    std::vector<std::string> fire() {
        calls.clear();
        ofEventArgs args;
        event.notify(args);
        return calls;
    }
    ofEvent<ofEventArgs> event;
};
}  // namespace

TEST_F(EventTest, LowerPriorityRunsFirstAndEqualPrioritiesKeepTheirOrder) {
    Recorder score{"score"}, app{"app"}, early{"early"}, second{"second"};
    ofAddListener(event, &score, &Recorder::onEvent, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(event, &app, &Recorder::onEvent, OF_EVENT_ORDER_APP);
    ofAddListener(event, &second, &Recorder::onEvent, OF_EVENT_ORDER_APP);
    ofAddListener(event, &early, &Recorder::onEvent, OF_EVENT_ORDER_BEFORE_APP);
    // 150 lies between the application's priority and the one after it, so this function runs
    // after `second` and before `score`, though it was added last.
    ofAddListener(event, &freeListener, 150);
    EXPECT_EQ(fire(), (std::vector<std::string>{"early", "app", "second", "free", "score"}));
}

TEST_F(EventTest, AddingTheSameHandlerAgainReplacesTheFirstRegistration) {
    Recorder a{"a"}, b{"b"};
    ofAddListener(event, &a, &Recorder::onEvent, 200);
    ofAddListener(event, &b, &Recorder::onEvent, 100);
    ofAddListener(event, &a, &Recorder::onEvent, 50);  // moves a ahead of b, once
    ofAddListener(event, &a, &Recorder::onPlain, 300);  // another method of the same object is another handler
    EXPECT_EQ(fire(), (std::vector<std::string>{"a", "b", "a()"}));
    // Three entries: onEvent and onPlain of `a`, and onEvent of `b`. The registration of `a` at
    // 200 is gone.
    EXPECT_EQ(event.size(), 3u);

    ofRemoveListener(event, &a, &Recorder::onEvent, 50);
    // Added at 300 but removed without naming a priority: object and method are enough to find it.
    ofRemoveListener(event, &a, &Recorder::onPlain);
    EXPECT_EQ(fire(), (std::vector<std::string>{"b"}));
}

TEST_F(EventTest, AnObjectOfADerivedClassRegistersTheBaseMethodOnce) {
    struct Derived : Recorder {};
    Derived derived;
    derived.name = "derived";
    ofAddListener(event, &derived, &Recorder::onEvent, 100);
    // A pointer to the derived object and one to its base must count as the same listener, or the
    // name would appear twice.
    ofAddListener(event, static_cast<Recorder*>(&derived), &Recorder::onEvent, 100);
    EXPECT_EQ(fire(), (std::vector<std::string>{"derived"}));
    ofRemoveListener(event, &derived, &Recorder::onEvent, 100);
    EXPECT_TRUE(event.empty());
}

TEST_F(EventTest, ChangesDuringANotificationAreSafe) {
    Recorder later{"later"}, added{"added"};
    struct Changer {
        ofEvent<ofEventArgs>* event;
        Recorder* toRemove;
        Recorder* toAdd;
        void onEvent(ofEventArgs&) {
            calls.push_back("changer");
            // The changer runs at 100, ahead of `later` at 200, so this removal must take effect
            // within the notification already under way.
            ofRemoveListener(*event, toRemove, &Recorder::onEvent);
            ofAddListener(*event, toAdd, &Recorder::onEvent, 0);
        }
    } changer{&event, &later, &added};
    ofAddListener(event, &changer, &Changer::onEvent, 100);
    ofAddListener(event, &later, &Recorder::onEvent, 200);

    // The removed listener is not called any more; the added one waits for the next time.
    EXPECT_EQ(fire(), (std::vector<std::string>{"changer"}));
    // The changer now removes a listener that is already gone and adds `added` again after it has
    // run; neither produces a further call.
    EXPECT_EQ(fire(), (std::vector<std::string>{"added", "changer"}));
}
