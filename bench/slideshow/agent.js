// Runs in every page of the interface under measurement, before its own scripts. Records, in
// milliseconds since the Unix epoch (comparable across windows on one machine):
// - in the workspace: the click on "From the beginning", and each slide its preview paints;
// - in the projector: each slide its stage paints, with the key press that asked for it.
// A slide counts as painted in the animation frame whose callback first sees it in the page,
// drawn (not the loading frame): that frame is the one that puts it on screen. The moment the
// page changed is kept too, for windows that draw no frames.
// With a report address (the desktop host), every record is also sent there as a "bench" report.
// A pop-up's first document is replaced by the page it opens while its window object stays, so
// the recorder may be run again there; it starts once per document.
// Input is stamped when its listener runs (first, in the capture phase): the event's own stamp
// has a different origin for pressed keys in some engines.
(() => {
  if (window.__benchDocument === document) return;
  window.__benchDocument = document;
  const report = window.__BENCH_REPORT__;
  const epoch = (t) => performance.timeOrigin + t;
  const log = [];
  window.__benchLog = log;
  const record = (entry) => {
    log.push(entry);
    if (report)
      fetch(`${report}/report/bench`, {
        method: "POST",
        body: JSON.stringify(entry),
      }).catch(() => undefined);
  };
  const projector = () =>
    location.hash.includes("/bulletin/slideshow/projector");
  let keyAt = null;
  addEventListener(
    "keydown",
    (e) => {
      if (projector()) keyAt = epoch(performance.now());
    },
    true,
  );
  addEventListener(
    "click",
    (e) => {
      const item =
        e.target instanceof Element &&
        e.target.closest(".slideshow-launcher__menu [role=menuitem]");
      if (item && item === item.parentElement.querySelector("[role=menuitem]"))
        record({ kind: "present", at: epoch(performance.now()) });
    },
    true,
  );
  // The slide the page shows drawn: the projector's stage, else the workspace preview.
  const shown = () => {
    if (projector()) {
      const stage = document.querySelector("[data-testid=projector-stage]");
      return stage && stage.querySelector(".slide-frame[data-slide-path]")
        ? Number(stage.dataset.currentSlide)
        : null;
    }
    const slide = document.querySelector(".deck-preview__slide");
    return slide && slide.querySelector(".slide-frame[data-slide-path]")
      ? Number(slide.dataset.slide)
      : null;
  };
  // Two watches: the page's change (a mutation) and the first animation frame that shows it. A
  // window the browser draws no frames for (headless Chromium's pop-ups) has only the first.
  const watch = (stage) => {
    let last = null;
    return (at) => {
      const now = shown();
      // A slide still loading shows nothing yet; it counts once, when drawn.
      if (now === null || now === last) return;
      last = now;
      const kind = projector() ? "projector" : "preview";
      record({
        kind,
        stage,
        slide: now,
        at,
        ...(kind === "projector" && stage === "dom" ? { keyAt } : {}),
      });
      if (stage === "dom") keyAt = null;
    };
  };
  const onChange = watch("dom");
  new MutationObserver(() => onChange(epoch(performance.now()))).observe(
    document,
    {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: [
        "data-current-slide",
        "data-slide",
        "data-slide-path",
        "class",
      ],
    },
  );
  const onFrame = watch("frame");
  const frame = (t) => {
    onFrame(epoch(t));
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();
