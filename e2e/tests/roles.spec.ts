// The interface derives what each role may do from its own table (frame/user.ts); the service
// decides from its own. The two must agree, or the interface offers what the service refuses
// (or hides what it allows): every role signs in and tries one request per permission.
import { test, expect } from "../support/fixtures";
import { permissionsFor, ROLES, type Permissions } from "../../ui/frame/user";
import { accessToken, addUser, bearerRequest } from "./workspace/driver";

// A request the service guards with the permission the interface's flag stands for. Ids that
// do not exist are fine: the service checks access before it looks anything up.
const probes: [keyof Permissions, string, string, unknown?][] = [
  ["canViewBulletin", "GET", "/v1/bulletins"],
  ["canManageBulletin", "GET", "/v1/bulletins/scripture-preference"],
  ["canEdit", "GET", "/v1/admin/users"],
  ["canAccessPlaylists", "GET", "/v1/bulletins/none/worship-playlist"],
  ["canEditBulletinWorshipSongs", "POST", "/v1/bulletins/none/worship-playlist/open", {}],
  ["canUpload", "POST", "/v1/uploads/init", {}],
  ["canDownload", "GET", "/v1/blobs/none/content"],
  ["canMerge", "GET", "/v1/jobs/none"],
  ["canSearch", "GET", "/v1/youtube/trending"],
  ["canExportToYoutube", "GET", "/v1/youtube/oauth/status"],
  ["canPlayPlaylistVideo", "GET", "/v1/youtube/videos/none/captions"],
];

test("every role may do in the interface exactly what the service lets it do", async ({
  service,
}) => {
  test.skip(!service.real, "needs the real service");
  const mismatches: string[] = [];
  for (const role of ROLES) {
    const email = addUser(service, `${role}.${Date.now()}@roles.test`, role);
    const token = await accessToken(service, email);
    const shown = permissionsFor(role);
    for (const [flag, method, path, body] of probes) {
      const answer = await bearerRequest(service, token, method, path, body);
      expect(answer.status, `${role} ${method} ${path}`).not.toBe(401);
      const allowed = answer.status !== 403;
      if (allowed !== shown[flag])
        mismatches.push(
          `${role}: the interface says ${flag}=${shown[flag]}, the service answers ${answer.status} to ${method} ${path}`,
        );
    }
  }
  expect(mismatches).toEqual([]);
});
