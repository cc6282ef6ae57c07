/* Preloaded into a program (LD_PRELOAD) to time its start: on the first SDL_RenderPresent that
 * returns, prints "first_present_ms=N" to standard error, N being the milliseconds since
 * $BENCH_T0_NS (CLOCK_MONOTONIC nanoseconds, set by ./stamp just before exec). With
 * FIRST_PRESENT_EXIT=1 the program then ends at once, so start-up can be timed in a loop. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer *renderer) {
    static void (*real)(SDL_Renderer *) = NULL;
    static int seen = 0;
    if (!real) real = (void (*)(SDL_Renderer *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (seen++) return;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const char *t0 = getenv("BENCH_T0_NS");
    double now = ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    double start = t0 ? strtoull(t0, NULL, 10) / 1e6 : -1;
    fprintf(stderr, "first_present_ms=%.2f\n", t0 ? now - start : -1.0);
    fflush(stderr);
    const char *leave = getenv("FIRST_PRESENT_EXIT");
    if (leave && *leave == '1') _exit(0);
}
