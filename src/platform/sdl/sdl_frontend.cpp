/*
 * Runs the window on the main thread and serves the game thread through shared state. The game
 * thread leaves a frame copy or a dialog request under mutex_, wakes the main thread with an SDL
 * event and sleeps on cv_ until the frame is taken or the dialog answered. runLoop handles waiting
 * events, then dialogs, then the frame, round after round. looping_ tells the game thread whether
 * anyone is there to serve it. The calls go initVideo, createWindow, showWindow, runLoop,
 * closeWindow.
 */
#include "platform/sdl/sdl_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/input/sdl_input.h"
#include "platform/log.h"
#include "platform/png_write.h"
#include "platform/user_dirs.h"

namespace pendulum {
namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr const char* kCaption = "クロム ペンデュラム";

void showMessageBox(Uint32 flags, const Dialog& d) {
  if (SDL_ShowSimpleMessageBox(flags, d.caption.c_str(), d.text.c_str(), nullptr) != 0)
    log::info(std::string("message box could not be shown: ") + SDL_GetError());
}

bool drawsNowhere(const char* videoDriver) {
  return std::strcmp(videoDriver, "offscreen") == 0 || std::strcmp(videoDriver, "dummy") == 0;
}

Uint32 messageBoxFlags(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case DialogIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case DialogIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case DialogIcon::None: break;
  }
  return 0;
}
}  // namespace

SdlFrontend::SdlFrontend() : mainThread_(std::this_thread::get_id()) {}

SdlFrontend::~SdlFrontend() {
  input_.reset();
  audio_.close();
  closeWindow();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlFrontend::initVideo(std::string* error) {
  // SDL would otherwise turn SIGINT and SIGTERM into SDL_QUIT, which handle() ignores unless
  // closing is allowed; this way Ctrl+C keeps its usual effect.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Finding no display, SDL falls back to drivers that draw nowhere, and the game would run
  // unseen (and, with the close button ignored, without end). They serve only when asked for
  // through SDL_VIDEODRIVER.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && drawsNowhere(driver) && !(requested && *requested)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = std::string("only SDL's \"") + driver + "\" video driver, which draws nowhere";
    return false;
  }
  // Gives the event type used by wake(), or the value -1 when SDL has none left, which wake()
  // checks for.
  wakeEvent_ = SDL_RegisterEvents(1);
  return true;
}

bool SdlFrontend::createWindow(const WindowOptions& options, std::string* error) {
  options_ = options;
  int scale = options.scale;
  // Without a given scale, takes the largest whole factor that fits the first display, with 40
  // rows held back and never below 1. A usable area of 1920x1040 gives min(1920/640, 1000/480) =
  // min(3, 2) = 2, a window of 1280x960.
  if (scale <= 0) {
    SDL_Rect usable;
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      scale = std::max(1, std::min((usable.w) / kWidth, (usable.h - 40) / kHeight));
  }
  // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options.filter == ScaleFilter::Linear ? "linear" : "nearest");
  window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                             kHeight * scale, SDL_WINDOW_HIDDEN);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    closeWindow();
    return false;
  }
  // Letter-boxed integer scaling in every window size and in full screen.
  SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture_) {
    if (error) *error = SDL_GetError();
    closeWindow();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  log::info("window " + std::to_string(kWidth * scale) + "x" + std::to_string(kHeight * scale) + (options.fullscreen ? " (full screen)" : ""));
  return true;
}

// Once looping_ is set, present() and show() on the game thread block until they are served, so
// runLoop has to follow.
void SdlFrontend::showWindow() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_ShowCursor(SDL_DISABLE);
  {
    // From now on frames and dialogs of the game thread are served by runLoop.
    std::lock_guard lock(mutex_);
    looping_ = true;
  }
  if (options_.fullscreen) toggleFullscreen();
}

// Clears looping_ first, so that a present() still waiting returns instead of sleeping on. The
// pointers are reset, which lets the destructor call this again after an explicit close.
void SdlFrontend::closeWindow() {
  {
    std::lock_guard lock(mutex_);
    looping_ = false;
    cv_.notify_all();
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

device::InputDevices* SdlFrontend::inputDevices() {
  if (!input_) input_ = std::make_unique<device::SdlInput>();
  return input_.get();
}

void SdlFrontend::toggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Ends the wait in runLoop at once. If no event type was registered, nothing is pushed and the 5
// ms timeout of that wait picks the work up instead.
void SdlFrontend::wake() {
  if (!wakeEvent_ || wakeEvent_ == static_cast<std::uint32_t>(-1)) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = wakeEvent_;
  SDL_PushEvent(&e);
}

// Copies the pixels, so the caller may reuse its buffer after the return. The lock is released
// around wake(), so the main thread can take the frame as soon as it wakes. The wait also ends
// when looping_ falls, or shutting down would leave the game thread asleep.
void SdlFrontend::present(const FrameView& frame) {
  std::unique_lock lock(mutex_);
  if (!looping_) return;  // no window to show it in (start-up or shutting down)
  staging_.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  frameW_ = frame.width;
  frameH_ = frame.height;
  frameReady_ = true;
  lock.unlock();
  wake();
  lock.lock();
  cv_.wait(lock, [this] { return !frameReady_ || !looping_; });
}

void SdlFrontend::show(const Dialog& dialog) {
  std::fprintf(stderr, "[%s] %s\n", dialog.caption.c_str(), dialog.text.c_str());
  const Uint32 flags = messageBoxFlags(dialog.icon);
  std::unique_lock lock(mutex_);
  // The main thread has to show the box itself: queued, the request would wait for the very thread
  // that is waiting. Before and after the loop nobody serves the queue, so other threads show
  // theirs directly too.
  if (std::this_thread::get_id() == mainThread_ || !looping_) {
    lock.unlock();
    showMessageBox(flags, dialog);
    return;
  }
  // Lives on this stack frame while the queue holds a pointer to it, so this method must not
  // return before done is set.
  DialogRequest request{dialog, false};
  dialogs_.push_back(&request);
  lock.unlock();
  wake();
  lock.lock();
  cv_.wait(lock, [&] { return request.done; });
}

void SdlFrontend::serveDialogs() {
  for (;;) {
    std::unique_lock lock(mutex_);
    if (dialogs_.empty()) return;
    DialogRequest* r = dialogs_.front();
    dialogs_.pop_front();
    // The box stays open until the player answers, so the mutex is not held meanwhile; the game
    // thread can still queue work.
    lock.unlock();
    const Uint32 flags = messageBoxFlags(r->dialog.icon);
    showMessageBox(flags, r->dialog);
    lock.lock();
    // Set under the lock, because the waiting show() may return and destroy the request once the
    // lock is released; r is not touched after that.
    r->done = true;
    cv_.notify_all();
  }
}

void SdlFrontend::showFrame() {
  std::unique_lock lock(mutex_);
  if (!frameReady_) return;
  // A frame of another size is still taken, so its sender goes on, but the texture keeps its
  // former picture. A row is 640 * 4 = 2560 bytes.
  if (texture_ && frameW_ == kWidth && frameH_ == kHeight)
    SDL_UpdateTexture(texture_, nullptr, staging_.data(), kWidth * 4);
  // Releases the game thread before drawing, so it can work on the next frame meanwhile. staging_
  // keeps its pixels for saveScreenshot.
  frameReady_ = false;
  cv_.notify_all();
  lock.unlock();
  if (!renderer_) return;
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Keys used by the frontend return early; other events fall through to the input devices, if they
// have been opened.
void SdlFrontend::handle(const SDL_Event& e, const std::function<void()>& onClose) {
  switch (e.type) {
    case SDL_QUIT:
      // The game ends only from the game thread; the close button does nothing unless allowed.
      if (options_.allowClose) onClose();
      break;
    case SDL_WINDOWEVENT:
      // SDL follows the closing of the last window with SDL_QUIT, so onClose can run twice for one
      // click and must bear that.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE && options_.allowClose) onClose();
      // No sound while the window is minimised; the game itself goes on.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) audio_.setPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        audio_.setPaused(false);
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat) {
        toggleFullscreen();
        return;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_F12 && !e.key.repeat) {
        std::string error;
        if (auto path = saveScreenshot(&error)) std::fprintf(stderr, "pendulum: screenshot %s\n", path->c_str());
        else std::fprintf(stderr, "pendulum: no screenshot: %s\n", error.c_str());
        return;
      }
      // Key repeats are swallowed without toggling, and the key-up below is swallowed as well, so
      // the game sees neither half. With no toggle set, F3 is an ordinary key.
      if (e.key.keysym.scancode == SDL_SCANCODE_F3 && debugToggle_) {
        if (!e.key.repeat) debugToggle_();
        return;
      }
      break;
    case SDL_KEYUP:
      if (e.key.keysym.scancode == SDL_SCANCODE_F3 && debugToggle_) return;
      break;
    default:
      break;
  }
  if (input_) input_->handleEvent(e);
}

std::optional<std::filesystem::path> SdlFrontend::saveScreenshot(std::string* error) {
  std::vector<std::uint32_t> pixels;
  {
    // Only the copy is made under the lock; encoding and writing the file would hold up present().
    // The size is 0 x 0 until the first frame arrives.
    std::lock_guard lock(mutex_);
    if (frameW_ != kWidth || frameH_ != kHeight) {
      if (error) *error = "no frame shown yet";
      return std::nullopt;
    }
    pixels = staging_;
  }
  const std::filesystem::path folder = picturesFolder();
  if (folder.empty()) {
    if (error) *error = "no pictures folder (HOME is not set)";
    return std::nullopt;
  }
  std::error_code ec;
  // An error here is not reported by itself: without the folder, opening the file fails below and
  // sets the message.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path path = screenshotPath(folder, std::time(nullptr));
  if (!writePngRgb(path.string(), pixels.data(), kWidth, kHeight, error)) return std::nullopt;
  return path;
}

void SdlFrontend::runLoop(const std::function<bool()>& finished, const std::function<void()>& onClose) {
  while (!finished()) {
    SDL_Event e;
    // The timeout bounds how long finished() goes unchecked when no event comes. The inner loop
    // then empties the queue before dialogs and the frame are served.
    if (SDL_WaitEventTimeout(&e, 5)) {
      do handle(e, onClose);
      while (SDL_PollEvent(&e));
    }
    serveDialogs();
    showFrame();
  }
  {
    // From here present() returns at once and show() no longer queues; a present() in progress is
    // released.
    std::lock_guard lock(mutex_);
    looping_ = false;
    frameReady_ = false;
    cv_.notify_all();
  }
  // Answers requests queued before looping_ fell. Their senders wait for done alone, so they would
  // sleep for good without this last round.
  serveDialogs();
}

}  // namespace pendulum
