#pragma once
// The page side of the bridge, injected into the window's top frame before the interface loads.
// `invoke` posts {"id","command","args"} as JSON text to the host's message handler "kovanta"
// and keeps the promise until the host calls __KOVANTA_SHELL_REPLY__(id, kind, payload) with
// kind "event" (any number), then "ok" or "error" (once). Errors reject with the shell's text.
// Ids carry a per-page prefix, so a reply meant for a page that was reloaded matches nothing.
#include <string_view>

namespace shell {

inline constexpr std::string_view kBridgeMessageHandler = "kovanta";

inline constexpr std::string_view kBridgeScript = R"JS((() => {
  if (window.__KOVANTA_SHELL__) return;
  const maxMessage = 64 * 1024 * 1024;
  const page = Math.random().toString(36).slice(2, 10);
  const pending = new Map();
  let next = 0;
  const invoke = (command, args, onEvent) => new Promise((resolve, reject) => {
    const id = page + ':' + (++next);
    let text;
    try {
      text = JSON.stringify({ id, command: String(command), args: args === undefined ? null : args });
    } catch (error) {
      reject('シェルに渡せないデータです: ' + (error && error.message ? error.message : String(error)));
      return;
    }
    if (text.length > maxMessage) {
      reject('シェルに渡すデータが大きすぎます（上限 64 MiB）');
      return;
    }
    pending.set(id, { resolve, reject, onEvent });
    try {
      window.webkit.messageHandlers.kovanta.postMessage(text);
    } catch (error) {
      pending.delete(id);
      reject('シェルに接続できません');
    }
  });
  const reply = (id, kind, payload) => {
    const call = pending.get(id);
    if (!call) return;
    if (kind === 'event') {
      if (typeof call.onEvent === 'function') {
        try { call.onEvent(payload); } catch (error) { console.error(error); }
      }
      return;
    }
    pending.delete(id);
    if (kind === 'ok') call.resolve(payload); else call.reject(String(payload));
  };
  Object.defineProperty(window, '__KOVANTA_SHELL__', { value: Object.freeze({ invoke }) });
  Object.defineProperty(window, '__KOVANTA_SHELL_REPLY__', { value: reply });
})();)JS";

}  // namespace shell
