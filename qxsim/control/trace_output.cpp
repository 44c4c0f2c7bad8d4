#include "qxsim/control/trace_output.h"

namespace qxsim::control {

namespace {

// The line is drawn idle this long after the last frame, so that a viewer shows it whole.
constexpr Micros kIdleAfter{1000};

}  // namespace

TraceOutput::TraceOutput(const ShowTrace& trace) : times_(trace.times) {
  if (trace.vcd) vcd_ = std::make_unique<waveform::VcdWriter>(vcd_text_, kLineTiming);
}

std::string TraceOutput::take() {
  std::string text = std::move(vcd_text_).str();
  vcd_text_.str({});
  return text;
}

std::string TraceOutput::lines(std::span<const TraceLine> lines) {
  if (!vcd_) return format_trace(lines, times_);
  draw_trace(lines, *vcd_);
  if (!lines.empty()) last_ = lines.back().at;
  return take();
}

std::string TraceOutput::lost(std::size_t count) {
  std::string what = std::to_string(count) + " lines let go before they were read";
  return vcd_ ? "$comment " + what + " $end\n" : "* " + what + "\n";
}

std::string TraceOutput::end() {
  if (!vcd_) return {};
  vcd_->finish(last_ + kIdleAfter);
  return take();
}

}  // namespace qxsim::control
