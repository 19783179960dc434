/*
 * Asks QNetworkInformation whether the machine is offline, loading its default backend on first
 * use; any state but Disconnected counts as connected.
 */
#include "Reachability.h"

#include <QNetworkInformation>

namespace sotrix {

bool SystemReachability::connected() {
    // With no backend to load, nothing can be known, so the machine counts as online.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return true;
    auto* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace sotrix
