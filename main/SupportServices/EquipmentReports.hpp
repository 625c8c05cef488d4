#pragma once
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

#include "account/api_records.hpp"
#include "util/result.hpp"

// The equipment reports window: the consent to send equipment reports (the sensor store's setting, bound by
// the view) and the reports the account server received from the signed-in account. There is one such
// window: showing it again only brings it forward; each opening loads the list once. Main thread.
class EquipmentReports : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    // One entry per report, in the server's order: {"header": text, "lines": [text per device]}.
    Q_PROPERTY(QVariantList reports READ reports NOTIFY reportsChanged)
    // Shown (in capitals) while the list is empty: "Loading…", "None sent yet", the sign-in hint or an error.
    Q_PROPERTY(QString message READ message NOTIFY reportsChanged)
public:
    using Summary = account::EquipmentReportSummary;
    using Listing = Result<std::vector<Summary>, QString>;
    // The account's listing: the reports or the failure's description.
    using Load = std::function<void(std::function<void(Listing)> done)>;

    EquipmentReports(std::function<bool()> signedIn, Load load, QObject* parent = nullptr);

    bool open() const { return open_; }
    const QVariantList& reports() const { return reports_; }
    const QString& message() const { return message_; }

    // The Help menu's "Equipment Reports…".
    Q_INVOKABLE void show();
    // The window was closed: the next `show` opens a fresh one.
    Q_INVOKABLE void closed();

    static QString header(const Summary& report);
    static QString line(const Summary::Device& device);

signals:
    void openChanged();
    void reportsChanged();
    // The open window comes to the front.
    void raiseRequested();

private:
    void loaded(int opening, Listing listing);

    std::function<bool()> signedIn_;
    Load load_;
    bool open_ = false;
    int opening_ = 0;  // which opening a listing answers
    QVariantList reports_;
    QString message_;
};
