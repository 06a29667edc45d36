// Working out which frames carry each multiplexed signal, once the whole file is read.
#pragma once

#include <dbc/database.hpp>

namespace dbc::detail {

// Fills Signal::selected_by for every multiplexed signal ("mN" and "mNM") of every message:
// - When SG_MUL_VAL_ entries of the message name the signal and a switch that is another signal
//   of the message, the first such entry's switch is the multiplexor, and the ranges of all
//   entries for the signal with that switch, in file order, are the selecting values.
// - Otherwise the message's first "M" signal is the multiplexor and N the one selecting value.
// - Otherwise (no "M" signal) the signal has no multiplexor and counts as present in every frame.
// An entry that names a signal or switch the message lacks, or a signal that is not multiplexed,
// is ignored. A multiplexor that would make a chain of multiplexors loop back to the signal is
// not taken either, so that consumers can follow chains without a guard.
void resolve_multiplexing(Database& db);

}  // namespace dbc::detail
