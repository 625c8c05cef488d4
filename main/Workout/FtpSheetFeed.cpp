/*
 * Wires the store's prompt to the sheet and the sheet's two requests back to the store.
 */
#include "Workout/FtpSheetFeed.hpp"

#include "SensorStore/SensorStore.hpp"
#include "Workout/FtpResultSheet.hpp"

FtpSheetFeed::FtpSheetFeed(SensorStore& store, FtpResultSheet& sheet, QObject* parent) : QObject(parent) {
    // The signal reports only later changes, so a prompt already held is taken here.
    sheet.setEstimate(store.ftpPrompt());
    connect(&store, &SensorStore::ftpPromptChanged, &sheet, [&store, &sheet] { sheet.setEstimate(store.ftpPrompt()); });
    connect(&sheet, &FtpResultSheet::stopRequested, &store, &SensorStore::stopWorkout);
    connect(&sheet, &FtpResultSheet::keepRidingRequested, &store, &SensorStore::clearFtpPrompt);
}
