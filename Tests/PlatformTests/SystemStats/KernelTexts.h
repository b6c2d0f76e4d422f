/*
 * Supplies the parser tests with fixed input as inline constexpr arrays, so every test source that
 * includes them shares one definition. The tests repeat numbers from these texts by hand, such as
 * core 0's 1132 user ticks or the 8056828 kB of MemTotal, so a digit changed here has to change
 * there too. Some oddities are the point of a test and must survive tidying: the jump from cpu0 to
 * cpu2, the 12 and 3 that end the cpu2 line, and neighbours with similar names such as Cached and
 * SwapCached or Zswap and Zswapped.
 */
#pragma once

// Texts of /proc files as kernels of several generations write them, for the parser tests.

namespace orvel::kerneltexts {

// 2.4: four columns per core.
inline constexpr char stat24[] = "cpu  2255 34 2290 22625563\n"
                                 "cpu0 1132 34 1441 11311718\n"
                                 "cpu1 1123 0 849 11313845\n"
                                 "page 5741 1808\n"
                                 "intr 1462898 1462898 0 0\n";

// 2.6.0: seven columns (iowait, irq, softirq).
inline constexpr char stat260[] = "cpu  2255 34 2290 22625563 6290 127 456\n"
                                  "cpu0 1132 34 1441 11311718 3675 127 438\n"
                                  "cpu1 1123 0 849 11313845 2614 0 18\n"
                                  "intr 114930548 113199788 3 0 5 263 0 4 [...]\n"
                                  "ctxt 1990473\n";

// 6.x on a machine whose core 1 is offline: ten columns, a gap in the numbering, and the
// aggregate line first.
inline constexpr char stat6Offline[] =
    "cpu  2859438 103335 683719 3622176 6407 0 14040 6371 0 0\n"
    "cpu0 320387 13042 78096 496770 814 0 2054 818 0 0\n"
    "cpu2 308896 13007 78841 507386 779 0 1548 786 12 3\n"
    "cpu3 310000 13000 79000 508000 780 10 1550 790 0 0\n"
    "intr 109328372 0 9 0 0 0 0 0 0 0 0\n"
    "ctxt 190324580\n"
    "btime 1765500000\n"
    "processes 215663\n"
    "softirq 35462135 0 3409513 7 1540384 0 0 109 13283432 0 17228690\n";

// 3.10 (no MemAvailable, no Zswap).
inline constexpr char meminfo310[] = "MemTotal:        8056828 kB\n"
                                     "MemFree:          411476 kB\n"
                                     "Buffers:          212184 kB\n"
                                     "Cached:          3563792 kB\n"
                                     "SwapCached:        13308 kB\n"
                                     "Active:          4363836 kB\n"
                                     "Shmem:            308536 kB\n"
                                     "Slab:             410868 kB\n"
                                     "SReclaimable:     339064 kB\n"
                                     "SUnreclaim:        71804 kB\n"
                                     "SwapTotal:       8269820 kB\n"
                                     "SwapFree:        8124924 kB\n"
                                     "HugePages_Total:       0\n"
                                     "Hugepagesize:       2048 kB\n";

// 6.8 with zswap.
inline constexpr char meminfo68[] = "MemTotal:       24682200 kB\n"
                                    "MemFree:        17152484 kB\n"
                                    "MemAvailable:   22423132 kB\n"
                                    "Buffers:           55616 kB\n"
                                    "Cached:          5302208 kB\n"
                                    "SwapCached:            0 kB\n"
                                    "Active(anon):        136 kB\n"
                                    "SwapTotal:       2097148 kB\n"
                                    "SwapFree:        1048574 kB\n"
                                    "Zswap:             65536 kB\n"
                                    "Zswapped:         262144 kB\n"
                                    "Shmem:             12128 kB\n"
                                    "SReclaimable:     292428 kB\n"
                                    "HugePages_Total:       0\n"
                                    "DirectMap1G:    25165824 kB\n";

// Both lines are present and every average is zero, which has to parse to MemoryStall{0.0, 0.0}.
// That differs from an empty text, for which the parser returns nullopt: zero means that stalls
// were measured and none occurred, nullopt means that there is no measurement. The expected value
// holds just the avg10 figures; the other fields keep the shape of a real line, so the parser has
// to pick by field name.
inline constexpr char pressureCalm[] = "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
                                       "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";

} // namespace orvel::kerneltexts
