// verdict_walk_test.cpp — every field of a working slot, of the master
// files' entries and of each header, damaged to zero, to 0xFF, to the
// neighbour's value and to an earlier and a later entry's (a header's
// numbers to 1, one less and one more), in a folder closed, held by a
// second program and left by a killed program (of a field that decides
// nothing, one other entry's value); each followed by an add and a delete
// (or, held or left, by nothing), then the last close and a fresh open. Each
// case takes its user's verdict (verdict_walk.h), never a list of expected
// outcomes. The cases are dealt out to shards, each run in
// one child process (forks are dear under the sanitizers), each case within
// a time bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/tests/bounded_child.h"
#include "libs/datafile/tests/verdict_walk.h"

namespace kxverdictwalk {

using namespace kxwalk;

// One case: a damage, the state it is made in, what follows it.
struct TCase {
    bool wide;
    TDamage damage;
    TState state;
    TFollowUp follow;
};

std::string CaseName(const TCase& c) {
    return c.damage.what + ", " + StateName(c.state) +
           (c.follow == TFollowUp::kChanges ? ", then an add and a delete" : ", then nothing") +
           (c.wide ? " (XMASTER's folder)" : "");
}

// The folders the walk damages, made once per test program: the small
// folder and the wide one (XMASTER's).
std::unique_ptr<TFolder> made[2];
const TFolder& Folder(bool wide) {
    std::unique_ptr<TFolder>& f = made[wide ? 1 : 0];
    if (!f) f = std::make_unique<TFolder>(MakeFolder(NewFolder(wide ? "verdict-wide" : "verdict"), wide));
    return *f;
}

// Whether a damage of the small folder held or left by a killed program is
// also closed after changing nothing: one of the component CCC's or the
// composite CCC/DDD's entries or slots, of a master file's or the security
// file's header, or of CCC's data file's.
bool AlsoAfterNothing(const TFolder& f, const TDamage& d) {
    if (d.header) return d.file[0] != 'F' || d.file == f.At(3)->data_file;
    return d.subject == 3 || d.subject == 8;
}

// Each damage in each state, followed by an add and a delete; in the small
// folder, where a case is cheap, a folder held or left by a killed program
// is also closed after changing nothing (the holder's close, or the next
// program's, then heals alone what the damage did) for the damages of the
// component and the composite. The session of the changes first lists the
// folder as one that changes nothing does; the wide folder's cases each
// list hundreds of securities several times.
std::vector<TCase> Cases(bool wide) {
    std::vector<TCase> cases;
    const TFolder& f = Folder(wide);
    auto add = [&](const TCase& c) { cases.push_back(c); };
    for (const TDamage& d : AllDamages(f))
        for (TState s : StatesOf(d.file)) {
            add({wide, d, s, TFollowUp::kChanges});
            if (!wide && s != TState::kClosed && AlsoAfterNothing(f, d)) add({wide, d, s, TFollowUp::kNone});
        }
    return cases;
}

// Shards of the small folder's cases and of the wide folder's: each well
// under a minute under the sanitizers on a busy machine.
constexpr int kSmallShards = 256, kWideShards = 288;

class VerdictWalk : public ::testing::TestWithParam<int> {
protected:
    static void TearDownTestSuite() {
        for (std::unique_ptr<TFolder>& f : made)
            if (f) RemoveFolder(f->dir);
    }
    // Runs this shard's part of the cases, each judged by its user's verdict.
    static void RunShard(int param) {
        const bool wide = param >= kSmallShards;
        const int shards = wide ? kWideShards : kSmallShards, shard = wide ? param - kSmallShards : param;
        const TFolder& folder = Folder(wide);
        ASSERT_FALSE(folder.securities.empty()) << "the whole folder does not read as written";
        const std::vector<TCase> all = Cases(wide);
        std::vector<const TCase*> mine;
        for (size_t k = static_cast<size_t>(shard); k < all.size(); k += static_cast<size_t>(shards))
            mine.push_back(&all[k]);
        const qvtest::TBoundedSteps run = qvtest::RunBoundedSteps(60, mine.size(), [&](size_t k) {
            return RunScenario(folder, {mine[k]->damage}, mine[k]->state, mine[k]->follow);
        });
        for (size_t k = 0; k < mine.size(); ++k) {
            SCOPED_TRACE(CaseName(*mine[k]));
            EXPECT_EQ("", run.why[k]);
            EXPECT_EQ("", run.texts[k]);
        }
    }
};

TEST_P(VerdictWalk, EveryDamageEndsMendedOrRefusedAloneAndNothingElseChanges) { RunShard(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shards, VerdictWalk, ::testing::Range(0, kSmallShards + kWideShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < kSmallShards ? "Small" + std::to_string(info.param)
                                                              : "Wide" + std::to_string(info.param - kSmallShards);
                         });

}  // namespace kxverdictwalk
