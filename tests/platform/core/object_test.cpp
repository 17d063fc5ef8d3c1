// The object table and Ref<T>: slots are reused under a new generation, so a stale handle never
// meets the slot's next object, and a handle kept past its engine reads null instead of freed
// memory (the asan run checks the second part).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

class Plain : public rs::Object {};

TEST(ObjectTableTest, FreedSlotsAreReusedUnderANewGenerationAndOldRefsStayNull) {
    rs::ObjectTable table;
    std::vector<std::unique_ptr<Plain>> live;
    auto make = [&] {
        live.push_back(std::make_unique<Plain>());
        table.add(live.back().get());
        return live.back().get();
    };
    Plain* first = make();
    const uint32_t slot = first->slot(), generation = first->generation();
    rs::Ref<Plain> stale(first);
    ASSERT_EQ(stale.get(), first);
    table.retire(first);
    EXPECT_FALSE(stale) << "null as soon as it is retired";
    EXPECT_TRUE(first->destroyed());
    table.retire(first);  // a second retire (an owner's destructor after destroy) changes nothing

    // The slot waits behind a reserve of freed slots before it is handed out again.
    std::vector<Plain*> filler;
    for (size_t i = 0; i < rs::ObjectTable::kFreeReserve; ++i) filler.push_back(make());
    for (Plain* p : filler) table.retire(p);
    Plain* reused = nullptr;
    for (int i = 0; i < 4 && !reused; ++i)
        if (Plain* p = make(); p->slot() == slot) reused = p;
    ASSERT_NE(reused, nullptr) << "the oldest freed slot is reused once the reserve is full";
    EXPECT_NE(reused->generation(), generation);
    EXPECT_FALSE(stale) << "a ref to the freed slot stays null after the slot is reused";
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_FALSE(stale == rs::Ref<Plain>(reused));
    rs::Ref<Plain> fresh(reused);
    EXPECT_EQ(fresh.get(), reused);
    EXPECT_EQ(table.liveCount(), 1u);
}

TEST(ObjectTableTest, EntitySlotsAreReusedWithoutRevivingOldRefs) {
    rstest::TestEngine te{{.loadProject = false, .installModules = false}};
    rs::Engine& e = te.engine();
    rs::Entity& gone = e.createEntity("Gone");
    const uint32_t slot = gone.slot();
    rs::Ref<rs::Entity> stale(&gone);
    e.destroy(gone);
    e.frame(0.02f);  // destroyed and its memory released
    rs::Entity* reused = nullptr;
    for (size_t i = 0; i <= rs::ObjectTable::kFreeReserve + 1; ++i) {
        rs::Entity& n = e.createEntity("N");
        if (n.slot() == slot) {
            reused = &n;
            break;
        }
        e.destroy(n);  // frees another slot, so the reserve fills
        e.frame(0.02f);
    }
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_FALSE(stale == reused);
    EXPECT_EQ(rs::Ref<rs::Entity>(reused).get(), reused);
}

// A component that keeps a static handle to itself, as the game's managers do.
class Keeper : public rs::Component {
public:
    static inline rs::Ref<Keeper> instance;
    void awake() override { instance = this; }
};
RS_COMPONENT(Keeper, "TestKeeper") {}

TEST(ObjectTableTest, RefsThatOutliveTheirEngineReadNull) {
    rs::Ref<rs::Entity> entity;
    rs::Ref<rs::Component> component;
    rs::Ref<rs::Object> asObject;
    {
        rstest::TestEngine te{{.loadProject = false, .installModules = false}};
        rs::Entity& ent = te->createEntity("Holder");
        entity = &ent;
        component = ent.addComponent<Keeper>();
        asObject = rs::Ref<rs::Object>(&ent);
        ASSERT_TRUE(entity && component && asObject && Keeper::instance);
    }
    // The engine, its table and every object in it are freed: the handles read null. (A
    // handle that still pointed into the table would read freed memory here.)
    EXPECT_FALSE(entity);
    EXPECT_FALSE(component);
    EXPECT_FALSE(asObject);
    EXPECT_FALSE(Keeper::instance) << "a static handle left set by a component reads null";
    EXPECT_EQ(Keeper::instance.get(), nullptr);

    // Nor does it meet the objects of a later engine, whose first slots carry the same numbers.
    rstest::TestEngine next{{.loadProject = false, .installModules = false}};
    rs::Entity& first = next->createEntity("First");
    first.addComponent<Keeper>();
    EXPECT_EQ(entity.get(), nullptr);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_EQ(Keeper::instance.get(), first.getComponent<Keeper>()) << "a new manager takes the place";
    Keeper::instance.reset();
}

TEST(ObjectTableTest, AnObjectOutlivingItsTableReportsNoTable) {
    auto orphan = std::make_unique<Plain>();
    {
        rs::ObjectTable table;
        table.add(orphan.get());
        EXPECT_EQ(orphan->table(), &table);
    }
    EXPECT_EQ(orphan->table(), nullptr);
    EXPECT_FALSE(rs::Ref<Plain>(orphan.get())) << "no handle is made into an ended table";
}

}  // namespace
