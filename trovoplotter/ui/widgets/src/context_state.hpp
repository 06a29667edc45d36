// What a widget keeps between frames, one record per ImGui context: the record hangs on a shutdown
// hook of the context itself and is freed with it, so two contexts (tests make many) never share
// state and nothing outlives its context. ImGui saves its ini file before it calls the shutdown
// hooks, so settings handlers may still read the record then.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace widgets {

// The `State` of `context` that `owner` names, made on first use.
template <class State>
State& context_state(ImGuiContext& context, const char* owner) {
    const ImGuiID owner_id = ImHashStr(owner);
    for (const ImGuiContextHook& hook : context.Hooks) {
        if (hook.Owner == owner_id && hook.Type == ImGuiContextHookType_Shutdown) {
            return *static_cast<State*>(hook.UserData);
        }
    }
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = owner_id;
    hook.UserData = new State();
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) { delete static_cast<State*>(self->UserData); };
    ImGui::AddContextHook(&context, &hook);
    return *static_cast<State*>(hook.UserData);
}

// The same for the current context.
template <class State>
State& context_state(const char* owner) {
    return context_state<State>(*ImGui::GetCurrentContext(), owner);
}

}  // namespace widgets
