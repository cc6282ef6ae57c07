// Progress keys that agree with each other. Each key of a case's progress says something about
// the others: a level with a star rating was won, a case whose next case is open was closed, a
// case's "CURRENT_LEVEL" says which of its levels were won, and so on. When a key was lost (a
// damaged record dropped, a copy cut short), what the other keys prove brings it back up; a key
// is only ever raised (an open case stays open), so a mend can never lower progress.
//
// Without it a dropped "subLevel1" reads 0, which the level selection shows as all three levels
// open; winning level 2 then stores 1, and the next visit locks levels 2 and 3 although
// "CURRENT_LEVEL1" says they were reached.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Settings;
}

namespace ProgressRepair {

// Raises every progress key the others prove should be higher and flushes once when any was;
// answers the keys it raised. A store that holds no progress at all (a first launch) is left
// alone.
std::vector<std::string> mendProgressKeys(engine::Settings& store);

}  // namespace ProgressRepair
