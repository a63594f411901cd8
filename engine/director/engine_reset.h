#pragma once
// Puts the engine's process-wide state back as a fresh process has it: the
// director (its scenes, view, queue and texture cache), the services, the
// network's user agent and process-wide observers, the frame grabber, the
// context attributes, the log sink and the engine seed. Whatever posts to
// the director's queue (clients, downloaders the game owns) must be gone
// first. Programs call it when they end, tests between cases.
namespace mz {

void resetEngine();

} // namespace mz
