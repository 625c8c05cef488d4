#pragma once
#include <QObject>

class FtpResultSheet;
class SensorStore;

// Joins the FTP result sheet to the sensor store: the sheet shows the store's FTP prompt, "Stop workout"
// stops the workout and "Keep riding" clears the prompt.
class FtpSheetFeed : public QObject {
    Q_OBJECT
public:
    FtpSheetFeed(SensorStore& store, FtpResultSheet& sheet, QObject* parent = nullptr);
};
