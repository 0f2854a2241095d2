// The workspace controller with a simulated clock and service: the user types the service time
// in bursts (a keystroke every 250 ms for 2.75 s, then a 3 s pause in which the automatic save
// runs) for one minute. Every change of the open record is looked at as the preview does.
import { compositionFingerprint } from "../../ui/presentation";
import { WorkspaceController } from "../../ui/bulletin/workspace/controller";
import {
  FakeClock,
  FakeService,
  FakeStream,
  FakeVisibility,
  memoryStore,
} from "../../ui/bulletin/workspace/testing";

export async function measure() {
  const clock = new FakeClock(new Date(2026, 6, 13, 9, 0).getTime());
  const service = new FakeService(clock);
  const ws = new WorkspaceController({
    service,
    clock,
    storage: memoryStore(),
    visibility: new FakeVisibility(),
    canManage: () => true,
    accessToken: async () => null,
    openStream: () => new FakeStream(),
  });
  await ws.open();
  let now = "";
  let before = "";
  let compositions = 0;
  let withStamp = 0;
  ws.subscribe(() => {
    const record = ws.getState().record;
    if (!record) return;
    const fingerprint = compositionFingerprint(record);
    if (fingerprint !== now) ((now = fingerprint), compositions++);
    const old = `${fingerprint}|${record.updatedAt ?? ""}`;
    if (old !== before) ((before = old), withStamp++);
  });
  const start = clock.now();
  let keystrokes = 0;
  const times = [
    "1",
    "10",
    "10:",
    "10:3",
    "10:30",
    "10:3",
    "10:",
    "11:",
    "11:1",
    "11:15",
    "11:1",
    "11:",
  ];
  while (clock.now() - start < 60_000) {
    for (let i = 0; i < 11; i++) {
      ws.setField("serviceTime", times[keystrokes % times.length]);
      keystrokes++;
      await clock.advance(250);
    }
    await clock.advance(3000);
  }
  ws.dispose();
  return {
    keystrokes,
    saves: service.count("patch"),
    compositions,
    before: withStamp,
  };
}
