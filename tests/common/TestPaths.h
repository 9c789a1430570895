#pragma once

#include <string>

// Folders of the source tree that tests read from. The tree's path is compiled into one small
// object of its own, so no suite's object depends on where the checkout lies and a fresh clone
// in another folder compiles only that object anew.
namespace zindle::test {

// The source tree's root folder.
std::string SourceDir();
// The practice table's fixture frames and their truths.
std::string FixtureDir();
// The same frames in the practice table's second art set.
std::string AltFixtureDir();

}  // namespace zindle::test
