/*
 * Blocks SIGINT for the calling thread and later puts back the mask it had before.
 */
#include "interrupt.h"

#include <pthread.h>

namespace cli
{

sigint_held::sigint_held()
{
    sigset_t sigint;
    sigemptyset(&sigint);
    sigaddset(&sigint, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigint, &previous_);
}

sigint_held::~sigint_held()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace cli
