// How many processors this process may run on.
#pragma once

// The processors of the process's affinity mask (taskset), at least 1.
unsigned UsableCpus();
