// valdra-frame: check bytes and frames for people who work with instrument
// frames. See FrameCommand.h or `valdra-frame --help`.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "FrameCommand.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = ValdraFrame::FrameCommand::Run(arguments, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return std::cout.good() ? status : ValdraFrame::FrameCommand::kBadInput;
  } catch (const std::exception& error) {
    std::cerr << "valdra-frame: " << error.what() << '\n';
    return ValdraFrame::FrameCommand::kBadInput;
  }
}
