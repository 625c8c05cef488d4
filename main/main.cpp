/*
 * Passes the command line on and exits with `runApplication`'s result.
 */
#include "App/Application.hpp"

int main(int argc, char* argv[]) {
    return runApplication(argc, argv);
}
