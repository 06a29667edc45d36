// Tree view state in ImGui storage: open/closed and selection per node, gesture state per view.
#include "tree_view_state.hpp"

#include <imgui_internal.h>

namespace widgets::detail {

namespace {

// Tree state lives as ints under hashed keys in ImGui's storage, with keys derived from the view
// id so that trees sharing a storage stay apart. A flag of a node sits in a slot found by hashing
// its id, and its value is a second hash telling whose flag it is. An unset slot therefore reads
// as open and not selected. A remembered node id takes three neighbouring slots, and the press
// adds one int of flags.
ImGuiID key_of(const char* name, ImGuiID view_id) { return ImHashStr(name, 0, view_id); }

// Packed into one int by set_press and unpacked by press, so a new flag needs a line in both. A
// deferred press on the whole selection is 2 + 4 = 6.
enum PressFlag : int {
    OnArrow = 1 << 0,
    DeferredSelect = 1 << 1,
    WholeSelection = 1 << 2,
    Dragging = 1 << 3,
    Cancelled = 1 << 4,
};

}  // namespace

// The seeds are hashed further with a node id; the keys are used as they are.
TreeViewState::TreeViewState(ImGuiStorage* storage, ImGuiID view_id)
    : storage_(storage),
      closed_seed_(key_of("##closed", view_id)),
      selected_seed_(key_of("##selected", view_id)),
      check_seed_(key_of("##check", view_id)),
      generation_key_(key_of("##generation", view_id)),
      anchor_key_(key_of("##anchor", view_id)),
      cursor_key_(key_of("##cursor", view_id)),
      menu_key_(key_of("##menu_node", view_id)),
      press_node_key_(key_of("##press_node", view_id)),
      press_flags_key_(key_of("##press_flags", view_id)),
      focus_key_(key_of("##focus", view_id)) {}

ImGuiID TreeViewState::slot(std::uint64_t node, ImGuiID seed) const { return ImHashData(&node, sizeof node, seed); }

// Never zero, so an empty slot never matches.
int TreeViewState::check(std::uint64_t node) const {
    return static_cast<int>(ImHashData(&node, sizeof node, check_seed_) | 1u);
}

// Mixes in the selection generation, so clearing the selection needs no walk over the nodes.
int TreeViewState::selection_check(std::uint64_t node) const {
    const int generation = storage_->GetInt(generation_key_, 0);
    const ImGuiID node_check = static_cast<ImGuiID>(check(node));
    return static_cast<int>(ImHashData(&generation, sizeof generation, node_check) | 1u);
}

void TreeViewState::set_flag(ImGuiID slot_key, int check_value, bool on) {
    // Setting overwrites whatever is there: if two nodes share a slot, the later one wins and the
    // earlier reads as unset.
    if (on) {
        storage_->SetInt(slot_key, check_value);
    } else if (storage_->GetInt(slot_key, 0) == check_value) {
        storage_->SetInt(slot_key, 0);  // only our own flag; a colliding node's stays
    }
}

bool TreeViewState::is_open(std::uint64_t node) const {
    // What is stored is being closed, so a node never touched before counts as open.
    return storage_->GetInt(slot(node, closed_seed_), 0) != check(node);
}

void TreeViewState::set_open(std::uint64_t node, bool open) { set_flag(slot(node, closed_seed_), check(node), !open); }

bool TreeViewState::is_selected(std::uint64_t node) const {
    return storage_->GetInt(slot(node, selected_seed_), 0) == selection_check(node);
}

void TreeViewState::set_selected(std::uint64_t node, bool selected) {
    set_flag(slot(node, selected_seed_), selection_check(node), selected);
}

void TreeViewState::clear_selection() {
    // Marks made under generation 4 no longer match once it is 5; they stay in storage until
    // overwritten. The pointer is used at once, since adding a key to the storage can invalidate
    // it.
    int* generation = storage_->GetIntRef(generation_key_, 0);
    // Unsigned arithmetic: wrapping around is fine, signed overflow is not.
    *generation = static_cast<int>(static_cast<unsigned>(*generation) + 1u);
}

std::optional<std::uint64_t> TreeViewState::get_node(ImGuiID key) const {
    // The third slot says whether an id is present, so 0 remains a valid id.
    if (storage_->GetInt(key + 2, 0) == 0) return std::nullopt;
    // Going through unsigned keeps a negative int from spreading its sign into the upper half.
    const auto low = static_cast<std::uint32_t>(storage_->GetInt(key, 0));
    const auto high = static_cast<std::uint32_t>(storage_->GetInt(key + 1, 0));
    return (std::uint64_t{high} << 32) | low;
}

void TreeViewState::set_node(ImGuiID key, std::optional<std::uint64_t> node) {
    storage_->SetInt(key + 2, node ? 1 : 0);
    // Clearing drops only the presence mark; the old halves stay but are not read.
    if (!node) return;
    // The id 0x100000002 is stored as 2 here and 1 in the next slot.
    storage_->SetInt(key, static_cast<int>(static_cast<std::uint32_t>(*node)));
    storage_->SetInt(key + 1, static_cast<int>(static_cast<std::uint32_t>(*node >> 32)));
}

std::optional<TreePress> TreeViewState::press() const {
    const auto node = get_node(press_node_key_);
    if (!node) return std::nullopt;
    const int flags = storage_->GetInt(press_flags_key_, 0);
    TreePress press;
    press.node = *node;
    press.on_arrow = (flags & OnArrow) != 0;
    press.deferred_select = (flags & DeferredSelect) != 0;
    press.whole_selection = (flags & WholeSelection) != 0;
    press.dragging = (flags & Dragging) != 0;
    press.cancelled = (flags & Cancelled) != 0;
    return press;
}

void TreeViewState::set_press(const std::optional<TreePress>& press) {
    if (!press) {
        set_node(press_node_key_, std::nullopt);
        // The flags may stay behind: press() looks at the node first, and the next press rewrites
        // them all.
        return;
    }
    set_node(press_node_key_, press->node);
    const int flags = (press->on_arrow ? OnArrow : 0) | (press->deferred_select ? DeferredSelect : 0) |
                      (press->whole_selection ? WholeSelection : 0) | (press->dragging ? Dragging : 0) |
                      (press->cancelled ? Cancelled : 0);
    storage_->SetInt(press_flags_key_, flags);
}

}  // namespace widgets::detail
