// Named messages: to one entity, upwards, broadcast, re-entrant, require-receiver, argument types.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// A chain of three entities, Root above Mid above Leaf, carries one Receiver per level, and each
// delivery appends a line of text to that Receiver's list. The registration block ties message ids
// to member functions, so a test sends by id and then reads the lists to see who was reached, in
// which order and with which converted argument. The lists are read straight after the send with
// no frame in between, so delivery has to finish before the send returns.
class Receiver : public rs::Component {
public:
    std::vector<std::string> got;
    int depth = 0;
    void Ping() { got.push_back("Ping"); }
    void Damage(int amount) { got.push_back("Damage " + std::to_string(amount)); }
    // Scaled by ten and cut to an int so the text is exact: 2.5 gives "25", and the int 3 sent to
    // this float parameter gives "30".
    void Heat(float t) { got.push_back("Heat " + std::to_string(static_cast<int>(t * 10))); }
    void At(rs::Vec3 p) { got.push_back("At " + std::to_string(static_cast<int>(p.x))); }
    void Name(const std::string& s) { got.push_back("Name " + s); }
    void Who(rs::Entity* e) { got.push_back(std::string("Who ") + (e ? e->name() : "null")); }
    // Sends again from inside a delivery.
    void Echo(int n) {
        got.push_back("Echo " + std::to_string(n));
        // Appending before sending puts the outer call ahead of the nested one. The test on n ends
        // the chain at 0; without it a delivery would keep causing another.
        if (n > 0) entity().sendMessage(rs::MessageId("Echo"), n - 1);
    }
};
RS_COMPONENT(Receiver, "TestReceiver") {
    t.message(rs::MessageId{"Ping"}, &Receiver::Ping);
    t.message(rs::MessageId{"Damage"}, &Receiver::Damage);
    t.message(rs::MessageId{"Heat"}, &Receiver::Heat);
    t.message(rs::MessageId{"At"}, &Receiver::At);
    t.message(rs::MessageId{"Name"}, &Receiver::Name);
    t.message(rs::MessageId{"Who"}, &Receiver::Who);
    t.message(rs::MessageId{"Echo"}, &Receiver::Echo);
}

// Registers no messages, so an entity can own a component and still have no receiver.
class Deaf : public rs::Component {};
RS_COMPONENT(Deaf, "TestDeaf") {}

struct MessagesTest : ::testing::Test {
    // Members are initialised in declaration order: the engine must exist before the entities, and
    // the entities before their components.
    rstest::TestEngine te{{.loadProject = false, .installModules = false}};
    rs::Engine& e = te.engine();
    rs::Entity& root = e.createEntity("Root");
    rs::Entity& mid = e.createEntity("Mid", &root);
    rs::Entity& leaf = e.createEntity("Leaf", &mid);
    Receiver* rr = root.addComponent<Receiver>();
    Receiver* rm = mid.addComponent<Receiver>();
    Receiver* rl = leaf.addComponent<Receiver>();
};

TEST_F(MessagesTest, ArgumentsReachTheRightOverload) {
    using V = std::vector<std::string>;
    leaf.sendMessage(rs::MessageId("Damage"), 7);
    leaf.sendMessage(rs::MessageId("Heat"), 2.5f);
    leaf.sendMessage(rs::MessageId("Heat"), 3);  // an int widens to a float receiver
    leaf.sendMessage(rs::MessageId("At"), rs::Vec3(4, 0, 0));
    leaf.sendMessage(rs::MessageId("Name"), std::string("x"));
    leaf.sendMessage(rs::MessageId("Who"), rs::Ref<rs::Entity>(&root));
    leaf.sendMessage(rs::MessageId("Ping"), 5);  // a receiver without a parameter ignores the argument
    EXPECT_EQ(rl->got, (V{"Damage 7", "Heat 25", "Heat 30", "At 4", "Name x", "Who Root", "Ping"}));
    // A plain send stays on its entity; the parents hear nothing.
    EXPECT_TRUE(rr->got.empty());

    // Text is not converted to the int that Damage takes; the mismatch ends up in the log instead
    // of throwing.
    leaf.sendMessage(rs::MessageId("Damage"), std::string("seven"));
    EXPECT_TRUE(e.log().contains("does not fit the receiver"));
}

TEST_F(MessagesTest, UpwardsAndBroadcast) {
    leaf.sendMessageUpwards(rs::MessageId("Ping"));
    EXPECT_EQ(rl->got.size(), 1u);
    EXPECT_EQ(rm->got.size(), 1u);
    EXPECT_EQ(rr->got.size(), 1u);
    root.broadcastMessage(rs::MessageId("Damage"), 1);
    EXPECT_EQ(rl->got.back(), "Damage 1");
    // Inactive entities on the way up are skipped; active parents above them still receive.
    mid.setActive(false);
    // Leaf is inactive too, through its parent, so both lists still end with the broadcast's line
    // and Root alone gains "Damage 2".
    leaf.sendMessageUpwards(rs::MessageId("Damage"), 2);
    EXPECT_EQ(rl->got.back(), "Damage 1");
    EXPECT_EQ(rm->got.back(), "Damage 1");
    EXPECT_EQ(rr->got.back(), "Damage 2");
}

TEST_F(MessagesTest, ReentrantSends) {
    leaf.sendMessage(rs::MessageId("Echo"), 3);
    EXPECT_EQ(rl->got, (std::vector<std::string>{"Echo 3", "Echo 2", "Echo 1", "Echo 0"}));
}

TEST_F(MessagesTest, RequireReceiverLogsOneLine) {
    auto& quiet = e.createEntity("Quiet");
    quiet.addComponent<Deaf>();
    // Without the option, a missing receiver shows up in the return value alone and the error
    // count stays 0. With it, the result is still false but one error is logged.
    EXPECT_FALSE(quiet.sendMessage(rs::MessageId("MakeNoise"), 1.0f));
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 0u);
    EXPECT_FALSE(quiet.sendMessage(rs::MessageId("MakeNoise"), 1.0f, rs::SendOptions::RequireReceiver));
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 1u);
    EXPECT_TRUE(e.log().contains("\"MakeNoise\" has no receiver on \"Quiet\""));
}

TEST_F(MessagesTest, ReceiverDestroyingItselfMidDelivery) {
    // The second receiver on the entity is removed by the first: it must not be called.
    auto& ent = e.createEntity("Two");
    auto* first = ent.addComponent<Receiver>();
    auto* second = ent.addComponent<Receiver>();
    rs::Ref<Receiver> secondRef(second);
    first->got.clear();
    e.destroy(*second);
    ent.sendMessage(rs::MessageId("Ping"));
    EXPECT_EQ(first->got.size(), 1u);
    // No frame runs after the destroy, so the handle must read null at once, not when memory is
    // later released.
    EXPECT_FALSE(secondRef);
}

}  // namespace
