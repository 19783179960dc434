/*
 * Makes SIGXFSZ ignored through sigaction, with an empty mask and no handler.
 */
#include "Signaux.h"

#include <csignal>

namespace sotrix {

void ignoreLimiteTailleFichier() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace sotrix
