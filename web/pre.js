// Runs before the game's module starts: the command line from the page's address, the saved
// progress loaded from IndexedDB, a replay file fetched, and the page's read-only status.
var Module = typeof Module !== "undefined" ? Module : {};

(function () {
  var params = new URLSearchParams(typeof location !== "undefined" ? location.search : "");
  // ?seed=3&headless&seconds=60&input=replay.txt: each key is a command-line option.
  var args = [];
  var replayUrl = null;
  params.forEach(function (value, key) {
    if (key === "input" && value !== "") {
      replayUrl = value;
      Module["restaurantInput"] = { url: value, error: "" };
      args.push("--input", "/input/replay.txt");
      return;
    }
    args.push("--" + key);
    if (value !== "") args.push(value);
  });
  Module["arguments"] = args;
  Module["canvas"] = document.getElementById("canvas");
  // ?screen=WxH: the canvas gets that size in CSS pixels (a window's points), centred on the
  // page, as a window of that size would be; the game refuses a malformed one itself.
  var screen = /^(\d+)x(\d+)$/.exec(params.get("screen") || "");
  if (screen && Module["canvas"]) {
    var style = Module["canvas"].style;
    style.width = screen[1] + "px";
    style.height = screen[2] + "px";
    style.left = "50%";
    style.top = "50%";
    style.transform = "translate(-50%, -50%)";
  }
  // The game's one-line messages (a save it refuses, a scene that does not load) show on the page.
  Module["printErr"] = function (line) {
    console.error(line);
    var notice = document.getElementById("notice");
    if (notice && /^restaurant: /.test(line)) {
      notice.textContent = line.replace(/^restaurant: /, "");
      notice.hidden = false;
    }
  };

  var save = {
    folder: "/save",
    loadError: "",
    lastError: "",
    completed: 0,
    busy: false,
    again: false,
    request: function () {
      if (save.loadError) return;  // nothing of ours is in IndexedDB to keep in step
      if (save.busy) { save.again = true; return; }
      save.busy = true;
      FS.syncfs(false, function (err) {
        save.busy = false;
        save.completed++;
        save.lastError = err ? String(err && err.message || err) : "";
        if (err) console.error("restaurant: could not store progress in the browser: " + save.lastError);
        if (save.again) { save.again = false; save.request(); }
      });
    },
  };
  Module["restaurantSave"] = save;

  Module["preRun"] = (Module["preRun"] || []).concat([function () {
    FS.mkdir(save.folder);
    try {
      FS.mount(IDBFS, {}, save.folder);
    } catch (e) {
      save.loadError = String(e);
    }
    addRunDependency("restaurant-save");
    FS.syncfs(true, function (err) {
      if (err) save.loadError = String(err && err.message || err);
      removeRunDependency("restaurant-save");
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    if (replayUrl !== null) {
      addRunDependency("restaurant-replay");
      fetch(replayUrl).then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      }).then(function (text) {
        FS.mkdir("/input");
        FS.writeFile("/input/replay.txt", text);
      }).catch(function (e) {
        // The game says so (naming the address) and stops.
        Module["restaurantInput"].error = String(e && e.message || e);
      }).then(function () { removeRunDependency("restaurant-replay"); });
    }
  }]);

  function text(ptr) { return ptr ? UTF8ToString(ptr) : ""; }
  // Read-only views of the running game, for tests and the curious.
  window.restaurant = {
    status: function () { return Module["calledRun"] ? JSON.parse(text(Module["_restaurant_web_status"]())) : null; },
    state: function () { return Module["calledRun"] ? text(Module["_restaurant_web_state"]()) : null; },
  };

  // The page going away: write progress now; the sync that follows is the browser's to finish.
  window.addEventListener("pagehide", function () {
    if (Module["calledRun"]) Module["_restaurant_web_hide"]();
  });
})();
