import { translateTo } from '../i18n';
import { errorMessageOf } from './errors';

// Texts the client can show even without the message tables (early failures, callers that
// have no lookup): Simplified Chinese, the interface's default language.
const BUILT_IN_CODES = [
  'network_error',
  'api_unavailable',
  'unauthorized',
  'rate_limit_exceeded',
  'load_failed',
  'file_too_large',
  'upload_failed',
  'missing_file',
  'missing_chunk',
  'upload_not_found',
  'incomplete_upload',
  'assemble_failed',
  'unknown_blob_id',
  'preview_conversion_failed',
  'download_forbidden',
  'login_failed',
  'invalid_credentials',
  'invalid_email',
  'weak_password',
  'invalid_reset_token',
  'reset_failed',
  'invalid_first_name',
  'invalid_last_name',
  'email_already_exists',
  'session_invalid',
  'invalid_refresh_token',
  'email_not_configured',
  'email_send_failed',
  'last_admin_required',
  'cannot_change_own_role',
  'cannot_change_admin_role',
  'cannot_delete_self',
  'user_not_found',
  'invalid_role',
  'load_users_failed',
  'update_user_failed',
  'delete_user_failed',
  'delete_failed',
  'update_failed',
  'invalid_pptx',
  'merge_failed',
  'admin_required',
  'upload_forbidden',
  'merge_forbidden',
  'vip_forbidden',
  'invalid_token',
  'expired',
  'not_ready',
  'invalid_blob_id',
  'title_required',
  'invalid_invite_token',
] as const;

// Built-in texts of codes the long-standing list of the tables lacked; the tables now hold
// them too, in every language, with the same Simplified Chinese wording.
const BUILT_IN_ONLY: Readonly<Record<string, string>> = {
  playlist_forbidden: '当前账号无法使用播放列表',
  search_forbidden: '当前账号无法搜索诗库',
  bulletin_forbidden: '当前账号无法访问周报',
  bulletin_db_error: '周报数据未就绪，请确认 API 已重启并完成数据库迁移',
  verse_required: '请填写金句正文',
  drive_rotation_file_failed: '更换轮值表失败。请确认表格已共享给服务账号，然后重新选择并同步',
  drive_not_configured: '未配置 Google Drive 服务账号，无法换表',
  rotation_schedule_persist_failed: '轮值表已下载，但没能保存。请再同步一次',
};

// Read when asked, as the message tables arrive after this module has run; a page showing
// another language holds no Simplified Chinese table, and a code without a text stays a code.
export function builtInErrorTexts(): Readonly<Record<string, string>> {
  const texts: Record<string, string> = {};
  for (const code of BUILT_IN_CODES) {
    const key = `errors.${code}` as const;
    const text = translateTo('zh-CN', key);
    if (text !== key) texts[code] = text;
  }
  return { ...texts, ...BUILT_IN_ONLY };
}

// translate() of the message tables: returns the key itself when it has no text.
export type MessageLookup = (key: `errors.${string}`) => string;

// A transport's own words for "the network is down" count as that code.
function errorCodeOf(codeOrMessage: string): string {
  if (/^failed to fetch$/i.test(codeOrMessage) || codeOrMessage === 'NetworkError') return 'network_error';
  return codeOrMessage;
}

// The text to show for an error code or message: the message tables, then the built-in
// list, then the code itself.
export function messageForError(error: unknown, lookup?: MessageLookup): string {
  const code = errorCodeOf(errorMessageOf(error));
  if (lookup) {
    const key = `errors.${code}` as const;
    const text = lookup(key);
    if (text !== key) return text;
  }
  return builtInErrorTexts()[code] ?? code;
}

// The text for a failure, with a fallback code for failures that carry none of their own.
export function messageForFailure(error: unknown, fallbackCode: string, lookup?: MessageLookup): string {
  const message = errorMessageOf(error).trim();
  return messageForError(message || fallbackCode, lookup);
}
