#include "Support/Network.hpp"

#include <QNetworkAccessManager>

QNetworkAccessManager& sharedNetwork() {
    static QNetworkAccessManager* const session = new QNetworkAccessManager();  // lives as long as the process
    return *session;
}
