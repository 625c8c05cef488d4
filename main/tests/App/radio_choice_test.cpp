/*
 * Checks when chooseRadio() picks simulated devices: on request, by flag or by the text "1", or
 * because the adapter check finds none.
 */
#include <gtest/gtest.h>

#include "App/Radio.hpp"

TEST(RadioChoice, SimulatedDevicesWhenAskedForOrWithoutAnAdapter) {
    int asked = 0;
    const auto adapter = [&](bool present) {
        // Counts its calls in `asked`, which shows whether chooseRadio() consulted the adapter at
        // all.
        return [&asked, present] {
            ++asked;
            return present;
        };
    };
    EXPECT_TRUE(chooseRadio(true, {}, adapter(true)).simulated);
    EXPECT_TRUE(chooseRadio(false, QStringLiteral("1"), adapter(true)).simulated);
    EXPECT_EQ(asked, 0) << "the adapter is not looked for when the simulation was asked for";
    // "0" does not ask for the simulation, so the adapter decides.
    EXPECT_FALSE(chooseRadio(false, QStringLiteral("0"), adapter(true)).simulated);
    const RadioChoice none = chooseRadio(false, {}, adapter(false));
    EXPECT_TRUE(none.simulated);
    EXPECT_EQ(none.reason, QStringLiteral("No Bluetooth adapter: offering simulated devices"));
    EXPECT_TRUE(none.adapterFallback) << "only the missing adapter gives way to one that appears";
    EXPECT_FALSE(chooseRadio(true, {}, adapter(false)).adapterFallback);
    EXPECT_FALSE(chooseRadio(false, QStringLiteral("1"), adapter(false)).adapterFallback);
}
