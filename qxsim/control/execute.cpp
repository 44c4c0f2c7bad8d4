/*
 * Carries out a parsed command on the simulated QX. execute() hands the command to a Runner that
 * holds the device and the time, and std::visit picks the overload for the alternative the command
 * holds. Each overload works on the device and returns an Outcome, with text to print, a reason
 * for failure, or neither. What the device throws on the way is turned into a failed Outcome too.
 */
#include "qxsim/control/execute.h"

#include <exception>

#include "qxsim/control/trace_output.h"
#include "qxsim/control/wording.h"
#include "qxsim/model/registers.h"

namespace qxsim::control {

namespace {

Outcome failed(std::string why) { return Outcome{false, {}, std::move(why)}; }

constexpr const char* kKeyboardDisabled =
    "the keyboard is disabled (the computer sent it F5): it sends no keys until F4 or a reset";

struct Runner {
  Device& device;
  Micros now;

  Outcome operator()(const Reset&) {
    device.reset();
    return {};
  }
  Outcome operator()(const ShowStatus&) { return {true, status_text(device.status()), {}}; }
  Outcome operator()(const Peek& peek) {
    std::string text;
    for (int address = peek.address; address < peek.address + peek.count; ++address)
      text += std::to_string(address) + " " + std::to_string(device.peek(address)) + "\n";
    return {true, text, {}};
  }
  Outcome operator()(const Poke& poke) {
    // The values go in one at a time in rising address order, so an exception part way leaves the
    // earlier ones written.
    for (std::size_t i = 0; i < poke.values.size(); ++i)
      device.poke(poke.address + static_cast<int>(i), poke.values[i], now);
    return {};
  }
  Outcome operator()(const ShowEeprom&) {
    std::string text;
    for (int index = 0; index < kEepromSize; ++index)
      text += std::to_string(index) + " " + key_code(device.eeprom(index)) + "\n";
    return {true, text, {}};
  }
  Outcome operator()(const SetEeprom& set) {
    device.set_eeprom(set.index, set.value);
    return {};
  }
  Outcome operator()(const SetInput& set) {
    // The model number is also the count of inputs. The typed number was held only to kMostInputs,
    // so the limit of this particular QX is applied here: a model of 40 refuses input 40 and names
    // 0 to 39.
    int inputs = device.options().model;
    if (set.input >= inputs)
      return failed("input " + std::to_string(set.input) +
                    " is not on this QX: it has inputs 0 to " + std::to_string(inputs - 1));
    device.set_input(set.input, set.active, now);
    return {};
  }
  Outcome operator()(const Type& type) {
    return device.type(type.text, now) ? Outcome{} : failed(kKeyboardDisabled);
  }
  Outcome operator()(const Key& key) {
    return device.keyboard_send(key.set2, now) ? Outcome{} : failed(kKeyboardDisabled);
  }
  Outcome operator()(const SetFault& set) {
    device.set_fault(set.fault, set.on, set.garble);
    return {};
  }
  Outcome operator()(const ShowTrace& trace) {
    TraceOutput output(trace);
    // The lines must be rendered before end() is called, because end() closes a waveform at a time
    // reckoned from the last line drawn. For plain lines end() adds nothing.
    std::string text =
        output.lines(device.trace().from(device.trace().start(trace.since_reset, trace.last)));
    return {true, text + output.end(), {}};
  }
  Outcome operator()(const Stop&) { return {}; }
  Outcome operator()(const Settle&) { return {}; }
};

}  // namespace

Outcome execute(Device& device, const Command& command, Micros now) {
  try {
    // A new Command alternative without an overload in Runner does not compile here.
    return std::visit(Runner{device, now}, command);
  } catch (const std::exception& error) {
    return failed(error.what());
  }
}

}  // namespace qxsim::control
