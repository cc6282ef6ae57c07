/* Runs a program with BENCH_T0_NS set to the CLOCK_MONOTONIC time (ns) just before exec:
 *   stamp PROGRAM [ARGS...] */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: stamp PROGRAM [ARGS...]\n");
        return 2;
    }
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char value[32];
    snprintf(value, sizeof value, "%llu", (unsigned long long)ts.tv_sec * 1000000000ull + ts.tv_nsec);
    setenv("BENCH_T0_NS", value, 1);
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
