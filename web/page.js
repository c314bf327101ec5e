// The page's side of the game's window (web/page.cpp): builds the elements
// from what the program describes, does what the program asks of them, and
// hands the player's events back to it, each as a handler of the program's.
// Runs inside the program's runtime, ahead of it (--pre-js).
Module["page"] = (function () {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const game = $("game");
  const group = $("RadioGroupKenmei");
  const box = $("Box");
  const TICK_MS = 100;

  // ---- Pictures: each canvas holds its picture at the layout's size, in
  // device pixels, every picture pixel a block of them, never smoothed. ----
  const pictures = {};  // canvas id -> canvas with the picture at its own size
  function scale() {
    return (window.devicePixelRatio || 1) * (parseFloat(game.dataset.fit) || 1);
  }
  function render(id) {
    const canvas = $(id);
    const picture = pictures[id];
    const s = scale();
    const width = Math.round(canvas.offsetWidth * s);
    const height = Math.round(canvas.offsetHeight * s);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const context = canvas.getContext("2d");
    context.clearRect(0, 0, width, height);
    if (!picture) return;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, picture.width * width / canvas.offsetWidth,
                      picture.height * height / canvas.offsetHeight);
  }
  function renderAll() {
    for (const canvas of game.querySelectorAll("canvas")) render(canvas.id);
  }
  game.addEventListener("fit", renderAll);
  // A window moved to a screen of another density gets no resize.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener("change", () => { renderAll(); watchDensity(); }, { once: true });
  })();

  // ---- TimerTen: a tick every 100 ms, counted from a clock, so that late
  // timeouts do not add up. A tick a little late is made up at once (up to
  // kMakeUp of them); time lost beyond that (the page stalled) is not charged
  // to the player. While the page is hidden or a box is up the clock stands:
  // a question does not run out unseen, and on coming back it goes on from
  // where it stood, with no ticks replayed. ----
  const kMakeUp = 3;
  const clock = { on: false, start: 0, count: 0, into: 0, timeout: 0, generation: 0,
                  held: new Set() };
  function schedule() {
    clearTimeout(clock.timeout);
    if (!clock.on || clock.held.size) return;
    const next = clock.start + (clock.count + 1) * TICK_MS;
    clock.timeout = setTimeout(fire, Math.max(0, next - performance.now()));
  }
  function fire() {
    const now = performance.now();
    let due = Math.floor((now - clock.start) / TICK_MS);
    if (due - clock.count > kMakeUp) {
      clock.start = now - (clock.count + 1) * TICK_MS;
      due = clock.count + 1;
    }
    const generation = clock.generation;
    while (clock.on && !clock.held.size && generation === clock.generation && clock.count < due) {
      clock.count += 1;
      Module["timerTick"]();
    }
    if (generation === clock.generation) schedule();
  }
  function setTicking(on) {
    clock.generation += 1;
    clock.on = on;
    clock.start = performance.now();
    clock.count = 0;
    clock.into = 0;
    schedule();
  }
  function hold(reason) {
    if (!clock.held.size && clock.on) {
      clock.into = performance.now() - (clock.start + clock.count * TICK_MS);
    }
    clock.held.add(reason);
    clearTimeout(clock.timeout);
  }
  function release(reason) {
    if (!clock.held.delete(reason) || clock.held.size) return;
    clock.start = performance.now() - clock.into - clock.count * TICK_MS;
    schedule();
  }
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) hold("hidden"); else release("hidden");
  });
  if (document.hidden) hold("hidden");

  // ---- The box: modal; Enter, Space and Escape close it; what waits for
  // it runs once it has closed. A box asked for while one is up follows it. ----
  const waiting = [];
  // `spoken` is what a screen reader reads of the box (the text unpadded, and
  // the wrong choice named); the text as shown is left out of the tree.
  function showBox(text, error, spoken) {
    if (box.open) {
      waiting.push([text, error, spoken]);
      return;
    }
    $("BoxText").textContent = text;
    $("BoxSpoken").textContent = spoken || text;
    box.classList.toggle("error", !!error);
    hold("box");
    box.showModal();
    $("BoxOk").focus();
  }
  function closeBox() {
    if (box.open) box.close();
  }
  $("BoxOk").addEventListener("click", closeBox);
  box.addEventListener("cancel", (event) => { event.preventDefault(); closeBox(); });
  box.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " " || event.key === "Escape") {
      event.preventDefault();
      if (!event.repeat) closeBox();
    }
  });
  box.addEventListener("close", () => {
    release("box");
    // The control that had the focus keeps it; when none has, 終了 gets it.
    if (!game.contains(document.activeElement)) {
      $("ButtonClose").focus();
    }
    Module["boxClosed"]();
    if (waiting.length && !box.open) showBox(...waiting.shift());
  });

  // ---- The player's events ----
  $("ButtonBegin").addEventListener("click", () => Module["beginClick"]());
  $("ButtonClose").addEventListener("click", () => Module["closeClick"]());
  group.addEventListener("change", () => Module["choiceClick"]());
  // B and X, alone or with Alt, press their buttons.
  const accelerators = { KeyB: "ButtonBegin", KeyX: "ButtonClose" };
  document.addEventListener("keydown", (event) => {
    const id = accelerators[event.code];
    if (!id || box.open || event.ctrlKey || event.metaKey || event.shiftKey || event.isComposing) {
      return;
    }
    event.preventDefault();
    if (!event.repeat && !$(id).disabled) $(id).click();
  });
  // The arrow keys move among the names (down the columns, then across) and
  // mark none: Space marks the focused name.
  const rows = 6;
  group.addEventListener("keydown", (event) => {
    const step = { ArrowUp: -1, ArrowDown: 1, ArrowLeft: -rows, ArrowRight: rows }[event.key];
    const radios = group.querySelectorAll("input");
    const at = [...radios].indexOf(document.activeElement);
    if (step === undefined || at < 0) return;
    event.preventDefault();
    radios[(at + step + radios.length) % radios.length].focus();
  });

  // ---- The window's elements ----
  function place(element, [x, y, width, height]) {
    Object.assign(element.style, { left: `${x}px`, top: `${y}px`, width: `${width}px`,
                                   height: `${height}px` });
  }
  // A caption with its accelerator marked by "&": the letter underlined.
  function setCaption(element, caption) {
    const at = caption.indexOf("&");
    element.replaceChildren(caption.slice(0, at));
    const key = document.createElement("u");
    key.textContent = caption[at + 1];
    element.append(key, caption.slice(at + 2));
    // Read by its word alone ("開始"), the key said apart.
    element.setAttribute("aria-label", caption.slice(0, at).replace(/\s*\($/, ""));
    element.setAttribute("aria-keyshortcuts", `${caption[at + 1]} Alt+${caption[at + 1]}`);
  }
  // Read out by screen readers: the seconds left at the moments a listener
  // can follow (the field itself changes every tenth and is not read).
  function announce(text) {
    $("LimitNotice").textContent = text;
  }
  function setText(id, text) {
    $(id).textContent = text.replace(/\r\n?/g, "\n");
  }
  function build({ controls, choices, captions }) {
    for (const [name, rect] of Object.entries(controls)) {
      if ($(name)) place($(name), rect);
    }
    if (!group.querySelector("input")) {
      group.querySelector("legend").textContent = captions.group;
      choices.forEach(({ text, name, cell }, index) => {
        const label = document.createElement("label");
        const radio = document.createElement("input");
        Object.assign(radio, { type: "radio", name: "kenmei", value: String(index) });
        radio.setAttribute("aria-label", name);
        const caption = document.createElement("span");
        caption.textContent = text;
        caption.setAttribute("aria-hidden", "true");  // read as the radio button's name
        label.append(radio, caption);
        place(label, cell);
        group.append(label);
      });
      setCaption($("ButtonBegin"), captions.begin);
      setCaption($("ButtonClose"), captions.close);
      $("BoxOk").textContent = captions.ok;
    }
    // The start state of a fresh window.
    setTicking(false);
    clearChoice();
    for (const id of ["ButtonBegin", "ButtonClose", "RadioGroupKenmei"]) setEnabled(id, true);
    setText("LabelBack", captions.back);
    setText("LabelTen", captions.ten);
    setText("LabelLimit", captions.limit);
    setText("LabelAtari", captions.atari);
    const [left, top, width, height] = controls.ImageOne;
    place($("ImageOne"), [0, 0, width, height]);
    moveView("left", left);
    moveView("top", top);
    delete pictures.ImageOne;
    render("ImageOne");
  }
  function setEnabled(id, enabled) {
    const element = $(id);
    element.disabled = !enabled;
    // A control that is disabled loses the focus, as on the desktop (not
    // every browser takes it away by itself).
    if (!enabled && element.contains(document.activeElement)) document.activeElement.blur();
  }
  function clearChoice() {
    const checked = group.querySelector("input:checked");
    if (checked) checked.checked = false;
  }
  function choiceIndex() {
    const checked = group.querySelector("input:checked");
    return checked ? Number(checked.value) : -1;
  }
  // The view moves on a compositor layer of its own: a tick repaints
  // nothing under it.
  const view = { left: 0, top: 0 };
  function moveView(side, value) {
    view[side] = value;
    $("ImageOne").style.transform = `translate(${view.left}px, ${view.top}px)`;
  }
  function draw(id, width, height, rgba) {
    const picture = pictures[id] || document.createElement("canvas");
    picture.width = width;
    picture.height = height;
    picture.getContext("2d").putImageData(
      new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    pictures[id] = picture;
    render(id);
  }

  return { build, setText, announce, setEnabled, clearChoice, choiceIndex, moveView, draw, setTicking,
           showBox };
})();
