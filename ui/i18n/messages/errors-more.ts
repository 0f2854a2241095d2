import { defineMessages } from './fragment';

// Codes the service and the presentation engine report beyond the long-standing list, so a
// person never sees a bare code.
export default defineMessages({
  en: {
    errors: {
      bulletin_exists: 'A bulletin for that date already exists',
      create_failed: 'Could not create the bulletin — try again',
      bulletin_forbidden: 'You do not have permission to change this bulletin',
      forbidden: 'You do not have permission to do this',
      invalid_service_date: 'Invalid service date',
      invalid_json: 'The request could not be read — refresh and try again',
      invalid_request: 'Invalid request',
      payload_too_large: 'Too much data in one request',
      not_found: 'Not found — it may have been deleted',
      slide_not_found: 'Slide not found',
      slides_not_found: 'None of the chosen slides were found',
      invalid_slides: 'Choose at least one slide',
      canvas_unavailable: 'Images cannot be edited in this window',
      crop_failed: 'Could not crop the picture',
    },
  },
  'zh-CN': {
    errors: {
      bulletin_exists: '该日期的周报已存在',
      create_failed: '无法创建周报，请重试',
      bulletin_forbidden: '你没有修改此周报的权限',
      forbidden: '你没有执行此操作的权限',
      invalid_service_date: '聚会日期无效',
      invalid_json: '无法读取请求，请刷新后重试',
      invalid_request: '请求无效',
      payload_too_large: '单次请求的数据过多',
      not_found: '未找到，可能已被删除',
      slide_not_found: '找不到幻灯片',
      slides_not_found: '所选幻灯片均未找到',
      invalid_slides: '请至少选择一张幻灯片',
      canvas_unavailable: '此窗口无法编辑图片',
      crop_failed: '无法裁剪图片',
    },
  },
  'zh-TW': {
    errors: {
      bulletin_exists: '該日期的週報已存在',
      create_failed: '無法建立週報，請重試',
      bulletin_forbidden: '你沒有修改此週報的權限',
      forbidden: '你沒有執行此操作的權限',
      invalid_service_date: '聚會日期無效',
      invalid_json: '無法讀取請求，請重新整理後重試',
      invalid_request: '請求無效',
      payload_too_large: '單次請求的資料過多',
      not_found: '找不到，可能已被刪除',
      slide_not_found: '找不到投影片',
      slides_not_found: '所選投影片皆未找到',
      invalid_slides: '請至少選擇一張投影片',
      canvas_unavailable: '此視窗無法編輯圖片',
      crop_failed: '無法裁剪圖片',
    },
  },
});
