#pragma once
#include <QString>

// One alert of the support services as the window shows it: a message, its informative text and, for an
// update offer, the offer's three keys and its "Don't remind me about this version" box.
struct SupportAlert {
    QString message;
    QString informativeText;
    bool offer = false;
    bool operator==(const SupportAlert&) const = default;
};
