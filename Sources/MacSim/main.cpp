/*
 * Dispatches on the first argument: serve runs the simulated Mac, help and its flags print the
 * usage, and any other word goes to control with the remaining arguments. With no argument it
 * prints the usage and exits with 2.
 */
#include "Serve.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        macsim::usage();
        return 2;
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "serve") return macsim::serve(args);
    if (command == "help" || command == "--help" || command == "-h") {
        macsim::usage();
        return 0;
    }
    return macsim::control(command, args);
}
